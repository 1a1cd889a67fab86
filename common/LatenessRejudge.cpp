#include "LatenessRejudge.h"
#include "Judgement.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <array>
#include <optional>

namespace common {

namespace {

struct Verdict {
    int code;
    bool changed; // some rule fired, so the row is written
};

// The four rules in their fixed order, each seeing the code the earlier ones left. The order matters when
// the late start lies after the limit: a present entry first turns absent, then present again.
Verdict rejudged(int code, const QTime& t, const QTime& lateStart, const QTime& limit)
{
    bool fired = false;
    auto set = [&](int value) { code = value; fired = true; };
    const bool lateWindow = lateStart <= t && t < limit;
    if (code == 1) {
        if (lateWindow) set(2);
        else if (t >= limit) set(0);
    }
    if (code == 2) {
        if (t <= lateStart) set(1);
        else if (t >= limit) set(0);
    }
    if (code == 4) {
        if (lateWindow) set(2);
        else if (t >= limit) set(0);
        else if (t <= lateStart) set(1);
    }
    if (code == 0) {
        if (lateWindow) set(2);
        else if (t <= lateStart) set(1);
    }
    return {code, fired};
}

} // namespace

void RejudgeLateness(AppContext& context, const QString& date, int period, int limitMinutes,
                     const QString& lateStartText)
{
    if (limitMinutes < 0 || limitMinutes > 59)
        throw platform::Failure(QStringLiteral("遅刻の限度は0から59分の間で指定してください（%1）").arg(limitMinutes));
    if (period < 1 || period > kPeriodsPerDay)
        throw platform::Failure(QStringLiteral("時限が正しくありません（%1）").arg(period));
    const std::optional<QString> lessonDate = platform::values::normalizeShortDate(date);
    if (!lessonDate)
        throw platform::Failure(QStringLiteral("日付が正しくありません（%1）").arg(date));

    const QTime periodStart = context.periods.start[period];
    // The limit always counts from the period's own start, whatever late start was typed.
    const QTime limit = periodStart.addSecs(limitMinutes * 60);
    QTime lateStart = periodStart;
    if (!lateStartText.isEmpty() && lateStartText != QStringLiteral("0:00:00")) {
        if (const std::optional<QTime> typed = platform::values::parseTime(lateStartText))
            lateStart = *typed;
    }

    // Rows are grouped by their entry text: every row of one group meets the same rules, and one statement
    // per group re-judges all its rows at once, each from its own code as it stood before.
    // All or nothing: a savepoint inside the caller's transaction, else a transaction of its own.
    platform::SqlSavepoint work(context.attendance);
    QStringList entries;
    {
        QSqlQuery query = platform::runSql(
            context.attendance,
            QStringLiteral("SELECT DISTINCT Stime FROM 出席データ WHERE Sdate = ? AND Sjigen = ? AND Stime IS NOT NULL"),
            {*lessonDate, period});
        while (query.next())
            entries << platform::fieldText(query, common::col::Stime);
    }

    static constexpr std::array<int, 4> kJudgedCodes{0, 1, 2, 4}; // 3 (left early) is never re-judged
    QSqlQuery update = platform::prepareSql(
        context.attendance,
        QStringLiteral("UPDATE 出席データ SET"
                       " Shantei = CASE Shantei WHEN 0 THEN CAST(? AS INTEGER) WHEN 1 THEN CAST(? AS INTEGER)"
                       " WHEN 2 THEN CAST(? AS INTEGER) ELSE CAST(? AS INTEGER) END,"
                       " ShanteiN = CASE Shantei WHEN 0 THEN ? WHEN 1 THEN ? WHEN 2 THEN ? ELSE ? END"
                       " WHERE Sdate = ? AND Sjigen = ? AND Stime = ?"
                       " AND Shantei IN (CAST(? AS INTEGER), CAST(? AS INTEGER), CAST(? AS INTEGER),"
                       " CAST(? AS INTEGER))"));
    for (const QString& entry : entries) {
        // An entry that is no time of day (a reverted hand-made row) cannot be judged: the row is left as is.
        const std::optional<QTime> t = platform::values::parseTime(entry);
        if (!t)
            continue;
        QVariantList codes, texts, changing;
        for (int before : kJudgedCodes) {
            const Verdict verdict = rejudged(before, *t, lateStart, limit);
            codes << verdict.code;
            texts << judgementText(verdict.code);
            // Only rows whose code meets a rule are written; -1 matches no row.
            changing << (verdict.changed ? before : -1);
        }
        if (changing == QVariantList{-1, -1, -1, -1})
            continue;
        platform::execPrepared(update, codes + texts + QVariantList{*lessonDate, period, entry} + changing);
    }
    work.commit();
}

} // namespace common
