#pragma once
#include "LoadedRows.h"
#include "StatisticsRows.h"
#include "StatisticsRules.h"
#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <unordered_map>
#include <vector>

namespace common::stats {

// The statistics update of one lesson for all its students at once: the same results as
// UpdateAttendanceStatus (ApplyJudgement) called for each student in turn, with the rows read once and
// the changed rows written back in batches.
//
// The constructor shifts the windows where the first student's update would, then reads the subject's
// window row and lesson tallies and, for every student named, his subject row and summary rows.
// apply() works in memory; write() writes. Runs inside the caller's unit of work.
//
// Where the row-by-row update would stop with a message (a student whose summary rows are not the six
// codes, more rows under one key than it can tell apart), needsRowByRow() says so and nothing but the
// shift has been written: the caller runs the lesson through the row-by-row update instead, which finds
// the windows already shifted and goes on exactly as it would have.
class LessonStatistics {
public:
    // judged: the students whose judgements will be applied, none Null (only when there is one does the
    // update happen at all: lesson date checked, windows shifted). alsoRead: further students whose rows
    // the caller works on (studentWindows()).
    LessonStatistics(QSqlDatabase attendance, const QString& subject, const QString& date, int period,
                     const QStringList& judged, const QStringList& alsoRead);

    bool needsRowByRow() const { return m_needsRowByRow; }

    // One student's judgement (a code as number or text, or nothing). Throws platform::Failure for a code
    // that is not one, as the row-by-row update does. Returns false, and sets needsRowByRow(), where the
    // row-by-row update would show a message.
    bool apply(const QString& studentNo, const QVariant& judgement);

    // The rows of 出欠状況データ read (subject rows of the subject, summary rows), kept up to date by apply().
    LoadedRows& studentWindows() { return m_windows; }

    // Writes what changed so far.
    void write();

private:
    using Row = LoadedRows::Row;

    void loadTallies();
    void loadStudentRows(const QStringList& students);
    bool applyDayWindow(const QString& studentNo, std::optional<int> judgement);
    void applyTally(const QString& studentNo, std::optional<int> judgement);
    DayCells cellsOf(const Row& row, int firstDay) const;
    Row* listRow();

    QSqlDatabase m_db;
    QString m_subject;
    QString m_dateText; // "yy/mm/dd" as the update stores it
    int m_period = 0;
    bool m_needsRowByRow = false;

    bool m_dayWindow = false; // the lesson has a day in the windows
    int m_day = 0;            // 1..31
    QVariant m_startValue;    // Symd for new rows

    // Where the lesson goes in the list as it stands; reset whenever the list changes.
    struct Placement {
        LessonPlacement placement;
        int listedBefore = 0;
    };
    std::optional<Placement> m_placement;
    int m_loadedSlot = -1; // the one slot column of the tallies read (-1: all of them)

    LoadedRows m_subjects;
    LoadedRows m_windows;
    LoadedRows m_tallies;
    std::unordered_map<QString, std::vector<std::size_t>> m_summaryRows; // by student: positions in m_windows

    // Column positions.
    int m_subjectSymd = 0, m_subjectS1 = 0;
    int m_symd = 0, m_s1 = 0, m_rate = 0, m_run = 0;
    int m_kbn = 0, m_shuseki1 = 0, m_jigen1 = 0, m_jcnt = 0, m_scnt = 0;
};

} // namespace common::stats
