#include "StatisticsRules.h"

#include "common/Judgement.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/Values.h"

#include <QStringList>

namespace common::stats {

std::optional<int> judgementCode(const QVariant& judgement)
{
    constexpr int kHighestCode = static_cast<int>(JudgementCode::LateAndLeftEarly);
    if (!judgement.isValid() || judgement.isNull() || judgement.toString().trimmed().isEmpty())
        return std::nullopt;
    const auto code = cellValue(judgement);
    if (!code || *code < 0 || *code > kHighestCode)
        throw platform::Failure(QStringLiteral("判定コードが正しくありません: %1").arg(judgement.toString()));
    return code;
}

QDate lessonDateOf(const QString& date)
{
    const auto parsed = platform::values::parseDate(date);
    if (!parsed)
        throw platform::Failure(QStringLiteral("授業日が正しくありません: %1").arg(date));
    return *parsed;
}

LessonPlacement placeLesson(const std::function<QVariant(int)>& date, const std::function<QVariant(int)>& period,
                            const QString& key)
{
    LessonPlacement found;
    for (int i = 1; i <= kMaxLessonsPerSubject; ++i) {
        if (!isFilledSlot(date(i))) {
            found.place = LessonPlace::Appended;
        } else if (lessonKey(date(i).toString(), period(i)) == key) {
            found.place = LessonPlace::Listed;
        } else if (platform::values::compareText(key, lessonKey(date(i).toString(), period(i))) < 0) {
            found.place = LessonPlace::Inserted;
        } else {
            continue;
        }
        found.slot = i;
        break;
    }
    if (found.slot == 0)
        return found;
    if (found.place == LessonPlace::Inserted && isFilledSlot(date(kMaxLessonsPerSubject)))
        return {};
    return found;
}

void shiftWindowRows(const QSqlDatabase& attendance, int days, const QVariant& newStart)
{
    QStringList cells;
    for (int i = 1; i <= kStatusWindowDays; ++i) {
        const int from = i + days;
        cells << QStringLiteral("%1 = %2").arg(dayColumn(i),
                                               from <= kStatusWindowDays ? dayColumn(from) : QStringLiteral("NULL"));
    }
    const QString assignments = cells.join(QStringLiteral(", "));
    for (const QString& table : {kSubjectWindowTable, kStudentWindowTable})
        platform::runSql(attendance, QStringLiteral("UPDATE %1 SET Symd = ?, %2, SGsur = ?").arg(table, assignments),
                         {newStart, QStringLiteral("0")});
}

QVariant nullNumber() { return QVariant(QMetaType::fromType<int>()); }
QVariant numberOrNull(std::optional<int> value) { return value ? QVariant(*value) : nullNumber(); }
QVariant codeOrNull(int code) { return code == kNoCode ? nullNumber() : QVariant(code); }

void moveJudgement(DayCounts& counts, int old, int now, bool hadSummaryRows)
{
    constexpr int highest = static_cast<int>(JudgementCode::LateAndLeftEarly);
    const auto count = [&counts](int code, int delta) {
        if (code < 0 || code > highest)
            return;
        counts[code] = std::max(0, counts[code] + delta);
        if (code > 1)
            counts[1] = std::max(0, counts[1] + delta);
    };
    if (hadSummaryRows)
        count(old, -1);
    count(now, +1);
}

} // namespace common::stats
