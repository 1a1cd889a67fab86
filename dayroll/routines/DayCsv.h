#pragma once
#include "DayrollState.h"
#include <QStringList>

// The day CSV of one subject: every authenticated row of the subject on one date, all periods.
namespace dayroll {

inline const QString kUnknownSubjectName = QStringLiteral("＊＊＊＊＊");

// The file's lines, heading first: by card number when order is "1", else by entry time (none first).
// Teacher cards are left out. Only reads: a missing entry, exit or judgement text is an empty field.
// Throws platform::Failure when a row cannot be written (it has no judgement code).
QStringList DayCsvLines(const common::AppContext& context, const QString& subject, const QString& date,
                        const QString& order);

// Writes the lines to path in the system code page. Either the whole file is written or, on a failure
// (thrown as platform::Failure), the path is left as it was.
void WriteDayCsv(const common::AppContext& context, const QString& subject, const QString& date,
                 const QString& order, const QString& path);

} // namespace dayroll
