#pragma once
#include "common/Judgement.h"
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace common {

// Brings the day windows, the summary rows and the lesson tally up to date after one judgement of one
// student in one lesson is applied or withdrawn. date "yy/mm/dd". judgement: a JudgementCode as number
// or text, or an empty value; WithdrawJudgement sets it to 0. Runs inside the caller's transaction.
// Stops for that student at "error 0001" / "system error 003" and returns that text.
//
// Both run inside the caller's unit of work, where no dialog may wait for the user: they return what the
// user must be told (empty on a normal day), and the caller tells it once the unit of work has ended.
[[nodiscard]] QStringList UpdateAttendanceStatus(const QSqlDatabase& attendance, StatusUpdateMode mode, const QString& studentNo,
                            const QString& subject, const QString& date, int period, QVariant& judgement);

// Makes sure every registered student of the subject has a tally row and recounts jcnt and scnt; returns
// "科目別出欠状況データが更新されませんでした!" when the lesson is not among the subject's listed lessons.
[[nodiscard]] QStringList UpdateSubjectCounts(const QSqlDatabase& attendance, const QString& subject, const QString& date,
                         int period);

} // namespace common
