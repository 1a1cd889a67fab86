#pragma once
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The statistics rebuild the way the old platform ran it: steps 1 to 7 one statement and one row at a time,
// each statement prepared for its row and standing by itself (no transaction). It is the yardstick twice
// over: the equality test holds statsweep's RebuildStatistics against it cell for cell, and the benchmark
// (which compiles this file from here) times it on a slice of the school. It asks nothing, shows nothing
// and does not compact. It restates the rules on purpose, literally, and shares none with the rebuild.
//
// Where it knowingly parts from the old procedure it does what RebuildStatistics does, because the old
// behaviour was a fault:
// - several lessons of one subject on one day for one card: the day cell takes the judgement of the latest
//   period (the old order among them was left to chance);
// - a registration stored twice in 履修データ gives one window row, not two that count the card twice;
// - a row added to 科目別出欠状況データ starts with its slots as the reset leaves every other row (empty
//   text), so that the table holds one form of "no judgement".
namespace rowatatime {

struct RowAtATimeOutcome {
    bool completed = false;
    QString message; // the message the old run would show; empty when it completed or stopped without one
};

// Step 1: the reset of the three statistics tables and the window rows for registrations without one.
void rowAtATimeReset(const QSqlDatabase& attendance, const QDate& windowEnd);

// Steps 2 to 7 after the reset. subjects limits every read of authenticated and window rows to those subject
// codes (a slice for the benchmark; the results are then only meaningful for timing); empty means all.
RowAtATimeOutcome rowAtATimeSteps(const QSqlDatabase& attendance, const QDate& windowEnd,
                                  const QStringList& subjects = {});

// Steps 1 to 7.
RowAtATimeOutcome RebuildRowAtATime(const QSqlDatabase& attendance, const QDate& windowEnd);

} // namespace rowatatime
