/*
 * Seeds the pupilroll test databases: student and subject rows go into ctx.master, while
 * registrations, the window start and per-day attendance rows go into ctx.attendance, all through
 * sql with bound values. Tests seed rows first, then call the loaders or windows, passing start
 * wherever a 31-day window must be laid out.
 */
#pragma once
#include "TestDatabases.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include <QDate>
#include <map>

// A window of 31 days with day-summary and subject rows written straight into the statistics tables.
class PupilrollTest : public DbTest {
protected:
    // start.addDays(30) is 2024-05-15, the date of day cell index 31; setWindowStart's stored
    // forms must read back as this date.
    const QDate start{2024, 4, 15}; // the window runs 4/15 .. 5/15

    void setWindowStart(const QVariant& symd)
    {
        sql(ctx.attendance, QStringLiteral("INSERT INTO 出欠状況科目ファイル (Jkamoku, Symd) VALUES ('K1', ?)"), {symd});
    }
    void addStudent(const QString& gno, const QVariant& name, const QString& grade = QStringLiteral("1"))
    {
        sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname, gakunen) VALUES (?, ?, ?)"),
            {gno, name, grade});
    }
    void addSubject(const QString& code, const QString& name)
    {
        sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)"), {code, name});
    }
    void addRegistration(const QString& gno, const QString& kamoku)
    {
        sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {gno, kamoku});
    }
    // A window row with the given day cells (day index 1..31 → value), the rest empty.
    void addRow(const QString& gno, const QString& kamoku, const std::map<int, int>& days,
                const QVariant& rate = QVariant())
    {
        // SGsur gets a bound value on every row, Null when rate is omitted; day columns not in
        // days are left out of the insert entirely.
        QStringList columns{QStringLiteral("gno"), QStringLiteral("kamoku"), QStringLiteral("SGsur")};
        QVariantList values{gno, kamoku, rate};
        for (const auto& [index, value] : days) {
            columns << common::stats::dayColumn(index);
            values << value;
        }
        // One ? per column: three fixed plus one per day, so days {{1,2},{31,1}} gives five
        // placeholders and five bound values in the same order.
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 出欠状況データ (%1) VALUES (%2)")
                .arg(columns.join(QLatin1Char(',')), QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))),
            values);
    }
    // A day summary is an ordinary attendance row under subject code 99995 with no rate, so it
    // shares every column rule of addRow.
    void addDaySummary(const QString& gno, const std::map<int, int>& days) { addRow(gno, QStringLiteral("99995"), days); }

    QString path(const QString& name) const { return folder.filePath(name); }
};
