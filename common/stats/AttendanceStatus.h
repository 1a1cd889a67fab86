#pragma once
#include "common/Judgement.h"
#include <QSqlDatabase>
#include <QString>
#include <QVariant>

namespace common {

// Brings the day windows, the summary rows and the lesson tally up to date after one judgement of one
// student in one lesson is applied or withdrawn. date "yy/mm/dd". judgement: a JudgementCode as number
// or text, or an empty value; WithdrawJudgement sets it to 0. Runs inside the caller's transaction.
// Shows "error 0001" / "system error 003" as messages and returns for that student.
void UpdateAttendanceStatus(const QSqlDatabase& attendance, StatusUpdateMode mode, const QString& studentNo,
                            const QString& subject, const QString& date, int period, QVariant& judgement);

// Makes sure every registered student of the subject has a tally row and recounts jcnt and scnt.
void UpdateSubjectCounts(const QSqlDatabase& attendance, const QString& subject, const QString& date,
                         int period);

} // namespace common
