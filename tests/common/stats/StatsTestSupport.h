/*
 * Gives the database tests a fixture whose clock is set to 10:00 on a fixed today after the base
 * setup. Every date a test builds through day(offset) stays relative to that today. apply and
 * withdraw run the attendance update for one lesson and pass any notices it returns to the message
 * dialog, where tests can inspect them. The readers query the attendance database of ctx. They
 * turn empty cells and missing rows into kNone, -1 or a marker, so tests compare plain values.
 */
#pragma once
#include "TestDatabases.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"

#include <array>
#include <ostream>
#include <optional>
#include <vector>

// A fixed "today" and short ways to apply, withdraw and read the statistics of one subject's students.
class StatsTest : public DbTest {
public:
    // cell and subjectCell return this when the value reads as empty, so expected values can hold
    // it beside real counts.
    static constexpr int kNone = -1; // an expected empty cell

protected:
    const QDate today{2024, 5, 20};
    const QString subject = QStringLiteral("1001");

    void SetUp() override
    {
        DbTest::SetUp();
        // This runs after the base setup, so each test starts with the clock at 10:00 on today.
        setToday(today);
    }

    static void setToday(const QDate& day) { platform::Clock::set(QDateTime(day, QTime(10, 0))); }

    // What an update has to tell the user, shown as the program that ran it shows it.
    static void tell(const QStringList& notices)
    {
        for (const QString& text : notices)
            platform::showMessage(text);
    }

    // "yy/mm/dd" of today + offset days.
    QString day(int offset) const { return platform::values::toShortDate(today.addDays(offset)); }

    void apply(const QString& gno, const QString& date, int period, const QVariant& code,
               const QString& kamoku = {})
    {
        // The update takes the judgement by reference, so a copy goes in. The check afterwards
        // shows that applying leaves it unchanged, while withdrawing is expected to leave 0 in it.
        QVariant judgement = code;
        // An empty kamoku stands for the fixture's subject "1001".
        tell(common::UpdateAttendanceStatus(ctx.attendance, common::StatusUpdateMode::ApplyJudgement, gno,
                                            kamoku.isEmpty() ? subject : kamoku, date, period, judgement));
        EXPECT_EQ(judgement, code) << "applying leaves the caller's judgement alone";
    }
    void withdraw(const QString& gno, const QString& date, int period, const QVariant& code,
                  const QString& kamoku = {})
    {
        QVariant judgement = code;
        tell(common::UpdateAttendanceStatus(ctx.attendance, common::StatusUpdateMode::WithdrawJudgement, gno,
                                            kamoku.isEmpty() ? subject : kamoku, date, period, judgement));
        EXPECT_EQ(judgement.toInt(), 0);
    }

    // A day cell of a student's row, kNone when empty (or the row is missing).
    int cell(const QString& gno, const QString& kamoku, int dayIndex)
    {
        // The day column name is spliced into the SQL text, while gno and kamoku are bound to the
        // ? marks.
        const QVariant value = platform::scalarSql(
            ctx.attendance,
            QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?")
                .arg(common::stats::dayColumn(dayIndex)),
            {gno, kamoku});
        return common::stats::cellValue(value).value_or(kNone);
    }
    int subjectCell(const QString& kamoku, int dayIndex)
    {
        const QVariant value = platform::scalarSql(
            ctx.attendance,
            QStringLiteral("SELECT %1 FROM 出欠状況科目ファイル WHERE Jkamoku = ?").arg(common::stats::dayColumn(dayIndex)),
            {kamoku});
        return common::stats::cellValue(value).value_or(kNone);
    }
    // The six summary cells "99990".."99995" of one day.
    std::array<int, 6> summary(const QString& gno, int dayIndex)
    {
        std::array<int, 6> cells{};
        // Each of the six entries is a separate cell query, so a missing summary row yields kNone
        // in all six.
        for (int t = 0; t < 6; ++t)
            cells[t] = cell(gno, common::stats::kSummarySubjects[t], dayIndex);
        return cells;
    }
    QVariant summaryColumn(const QString& gno, const QString& column)
    {
        return platform::scalarSql(ctx.attendance,
                                   QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = '99995'").arg(column),
                                   {gno});
    }
    int rows(const QString& table, const QString& where = QStringLiteral("1 = 1"), const QVariantList& values = {})
    {
        // The table and where text go into the SQL text; only the entries of values are bound to
        // its ? marks.
        return count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), values);
    }

    // The subject's lesson list as "date+period" keys.
    QStringList lessonList(const QString& kamoku = {})
    {
        // The list is the subject's row with kbn = 0 and no Gno; the per-student rows read by
        // tally have kbn = 1.
        QSqlQuery query = sql(ctx.attendance,
                              QStringLiteral("SELECT %1, %2 FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 0")
                                  .arg(common::stats::slotColumnList(), common::stats::periodColumnList()),
                              {kamoku.isEmpty() ? subject : kamoku});
        QStringList keys;
        // A missing list row yields the single entry "<no list>", which differs from any real
        // list, including an empty one.
        if (!query.next())
            return {QStringLiteral("<no list>")};
        for (const auto& lesson : common::stats::readLessonList(query))
            keys << lesson.key();
        return keys;
    }
    struct Tally {
        QStringList codes; // codes 1..n as text ("" for empty)
        // Both counters stay -1 when the row is missing; a found row overwrites them with its
        // values.
        int jcnt = -1;
        int scnt = -1;
        bool operator==(const Tally&) const = default;
        // Lets gtest show a mismatched Tally as its codes joined by "|" followed by both counters.
        friend void PrintTo(const Tally& t, std::ostream* os)
        {
            *os << "[" << t.codes.join(QLatin1Char('|')).toStdString() << "] jcnt " << t.jcnt << " scnt " << t.scnt;
        }
    };
    // The first n codes and the counters of a student's tally row; jcnt -1 when the row is missing.
    Tally tally(const QString& gno, int n, const QString& kamoku = {})
    {
        QSqlQuery query = sql(ctx.attendance,
                              QStringLiteral("SELECT %1, jcnt, scnt FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 1 AND Gno = ?")
                                  .arg(common::stats::slotColumnList()),
                              {kamoku.isEmpty() ? subject : kamoku, gno});
        Tally t;
        if (!query.next())
            return t;
        // Slots are read as text, so an empty slot stays "" and differs from "0".
        for (int i = 1; i <= n; ++i)
            t.codes << platform::fieldText(query, common::stats::slotColumn(i));
        t.jcnt = platform::field(query, QStringLiteral("jcnt")).toInt();
        t.scnt = platform::field(query, QStringLiteral("scnt")).toInt();
        return t;
    }
};
