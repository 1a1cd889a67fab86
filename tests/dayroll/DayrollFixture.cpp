/*
 * Test fixture helpers that seed the master and attendance tables with parameterised SQL and read
 * back single cells, or whole statistics tables, for comparison. SetUp adds two subjects once the
 * database is ready. value() yields an invalid QVariant when no row comes back, and the cell
 * readers turn that into kNone. statistics() flattens the statistics tables into sorted text
 * lines, so two snapshots compare equal whatever the row order. authenticateAfresh rebuilds the
 * statistics by replaying each authenticated lesson through authentication.
 */
#include "DayrollFixture.h"
#include "SchoolHistory.h"
#include "common/stats/StatisticsRows.h"
#include <algorithm>
#include <tuple>
#include <vector>

using namespace common::stats;

namespace {

// An invalid QVariant becomes a null of the column's type, so callers pass QVariant() to store
// NULL.
QVariant orNullText(const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); }
QVariant orNullNumber(const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<int>()); }

// An empty cell is left blank between commas, so {1, none, 2} becomes "1,,2".
QString cellsText(const DayCells& cells)
{
    QStringList out;
    for (const auto& cell : cells)
        out << (cell ? QString::number(*cell) : QString());
    return out.join(QLatin1Char(','));
}

} // namespace

void DayrollTest::SetUp()
{
    DbTest::SetUp();
    // With no database there is nothing to seed.
    if (IsSkipped() || HasFatalFailure())
        return;
    addSubject(kSubject, QStringLiteral("国語"));
    addSubject(kOther, QStringLiteral("数学"));
}

void DayrollTest::addSubject(const QString& code, const QString& name)
{
    // Every subject gets the same two fixed numbers for KMtani and KMsaitei.
    sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA, KMtani, KMsaitei) VALUES (?, ?, ?, ?)"),
        {code, name, 30, 20});
}

void DayrollTest::addStudent(const QString& cardNo, const QString& name, const QString& grade)
{
    sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname, gakunen) VALUES (?, ?, ?)"),
        {cardNo, name, grade});
}

void DayrollTest::registerFor(const QString& cardNo, const QString& subject)
{
    sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {cardNo, subject});
}

void DayrollTest::addRaw(const QString& cardNo, const QVariant& entry, const QVariant& exit, const QVariant& code,
                         const QVariant& text, int period, const QString& date, const QString& subject)
{
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {cardNo, date, period, subject, orNullText(entry), orNullText(exit), orNullNumber(code), orNullText(text)});
}

void DayrollTest::addAuthenticated(const QString& cardNo, const QVariant& entry, const QVariant& exit,
                                   const QVariant& code, const QVariant& text, int period, const QString& subject,
                                   const QString& date)
{
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {cardNo, date, period, subject, orNullText(entry), orNullText(exit), orNullNumber(code), orNullText(text)});
}

void DayrollTest::authenticate(int period, const QString& date, const QString& target)
{
    // The kSubject lesson is authenticated into the target subject; authentication's messages are
    // shown if it fails.
    const auto outcome = history::authenticate(ctx, {date, period, kSubject}, {date, period, target});
    ASSERT_EQ(outcome, rollgate::AuthenticationOutcome::Completed) << dialogs.messages.join('|').toStdString();
}

QVariant DayrollTest::value(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query = sql(db, statement, values);
    // A failed statement leaves the query inactive; both failure and no row give an invalid
    // QVariant.
    return query.isActive() && query.next() ? query.value(0) : QVariant();
}

QVariant DayrollTest::authColumn(const QString& card, const QString& column, int period, const QString& subject)
{
    // The column name is spliced in with arg because only values can be bound.
    return value(ctx.attendance,
                 QStringLiteral("SELECT %1 FROM 出席認証データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?")
                     .arg(column),
                 {card, kDate, period, subject});
}

int DayrollTest::dayCell(const QString& gno, const QString& kamoku, int day)
{
    // An empty or missing cell reads as kNone.
    return cellValue(value(ctx.attendance,
                           QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(dayColumn(day)),
                           {gno, kamoku}))
        .value_or(kNone);
}

int DayrollTest::subjectCell(const QString& kamoku, int day)
{
    return cellValue(value(ctx.attendance,
                           QStringLiteral("SELECT %1 FROM 出欠状況科目ファイル WHERE Jkamoku = ?").arg(dayColumn(day)),
                           {kamoku}))
        .value_or(kNone);
}

std::array<int, 6> DayrollTest::summary(const QString& gno, int day)
{
    std::array<int, 6> cells{};
    for (int t = 0; t < 6; ++t)
        cells[t] = dayCell(gno, kSummarySubjects[t], day);
    return cells;
}

QString DayrollTest::rate(const QString& gno)
{
    return value(ctx.attendance, QStringLiteral("SELECT SGsur FROM 出欠状況データ WHERE gno = ? AND kamoku = '99995'"), {gno})
        .toString();
}

QStringList DayrollTest::lessonList(const QString& subject)
{
    QSqlQuery query = sql(ctx.attendance,
                          QStringLiteral("SELECT %1, %2 FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 0")
                              .arg(slotColumnList(), periodColumnList()),
                          {subject});
    QStringList keys;
    // Only the first kbn 0 row is read.
    if (query.next())
        for (const auto& listed : readLessonList(query))
            keys << listed.key();
    return keys;
}

QString DayrollTest::tally(const QString& gno, int n, const QString& subject)
{
    QSqlQuery query = sql(ctx.attendance,
                          QStringLiteral("SELECT %1, jcnt, scnt FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 1 AND Gno = ?")
                              .arg(slotColumnList()),
                          {subject, gno});
    if (!query.next())
        return QStringLiteral("<none>");
    QStringList codes;
    for (int i = 1; i <= n; ++i)
        codes << platform::fieldText(query, slotColumn(i));
    // Gives the first n slot codes, then jcnt and scnt; for example, n = 1 with code 0, jcnt 1 and
    // scnt 0 gives "0 1/0".
    return codes.join(QLatin1Char('|')) + QLatin1Char(' ') + QString::number(platform::field(query, "jcnt").toInt()) +
           QLatin1Char('/') + QString::number(platform::field(query, "scnt").toInt());
}

std::string DayrollTest::statistics(bool withRates)
{
    QStringList rows;
    {
        QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT gno, kamoku, Symd, SGsur, renzoku, %1 FROM 出欠状況データ")
                                                  .arg(dayColumnList()));
        while (query.next()) {
            const QString kamoku = query.value(1).toString();
            // renzoku is kept on the day summary row only.
            rows << QStringLiteral("W %1 %2 %3 rate=%4 run=%5 [%6]")
                        .arg(query.value(0).toString(), kamoku, query.value(2).toString(),
                             withRates ? query.value(3).toString() : QString(),
                             kamoku == QStringLiteral("99995") ? query.value(4).toString() : QString(),
                             cellsText(readDayCells(query, 5)));
        }
    }
    {
        QSqlQuery query =
            sql(ctx.attendance, QStringLiteral("SELECT Jkamoku, Symd, %1 FROM 出欠状況科目ファイル").arg(dayColumnList()));
        while (query.next())
            rows << QStringLiteral("S %1 %2 [%3]").arg(query.value(0).toString(), query.value(1).toString(),
                                                        cellsText(readDayCells(query, 2)));
    }
    {
        // The keys first: each row is then read on its own, which PostgreSQL cannot do while a result is open.
        std::vector<std::tuple<QString, int, QString>> keys;
        {
            QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT kamoku, kbn, Gno FROM 科目別出欠状況データ"));
            while (query.next())
                keys.emplace_back(query.value(0).toString(), query.value(1).toInt(), query.value(2).toString());
        }
        for (const auto& [kamoku, kbn, gno] : keys)
            rows << (kbn == 0 ? QStringLiteral("L %1 [%2]").arg(kamoku, lessonList(kamoku).join(QLatin1Char(',')))
                              : QStringLiteral("T %1 %2 %3").arg(kamoku, gno, tally(gno, kMaxLessonsPerSubject, kamoku)));
    }
    // Sorting makes the text independent of table and row order.
    std::sort(rows.begin(), rows.end());
    return rows.join(QLatin1Char('\n')).toStdString();
}

void DayrollTest::authenticateAfresh()
{
    struct Row {
        QVariantList values; // Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN
    };
    const QString columns = QStringLiteral("Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN");
    const auto readRows = [&](const QString& table) {
        std::vector<Row> rows;
        QSqlQuery query = sql(ctx.attendance, QStringLiteral("SELECT %1 FROM %2").arg(columns, table));
        while (query.next()) {
            Row row;
            // The eight values are taken in the order of columns, which the INSERT below reuses.
            for (int i = 0; i < 8; ++i)
                row.values << query.value(i);
            rows.push_back(row);
        }
        return rows;
    };
    const auto insertRows = [&](const std::vector<Row>& rows) {
        for (const Row& row : rows)
            sql(ctx.attendance, QStringLiteral("INSERT INTO 出席データ (%1) VALUES (?, ?, ?, ?, ?, ?, ?, ?)").arg(columns),
                row.values);
    };
    const std::vector<Row> waiting = readRows(QStringLiteral("出席データ"));
    std::vector<Row> authenticated = readRows(QStringLiteral("出席認証データ"));
    // The waiting, authenticated and statistics tables are all emptied before they are rebuilt.
    for (const char* table : {"出席データ", "出席認証データ", "出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ"})
        sql(ctx.attendance, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));

    std::vector<std::tuple<QString, int, QString>> lessons;
    for (const Row& row : authenticated)
        lessons.emplace_back(row.values[1].toString(), row.values[2].toInt(), row.values[3].toString());
    // Sort plus unique gives each distinct lesson key once.
    std::sort(lessons.begin(), lessons.end());
    lessons.erase(std::unique(lessons.begin(), lessons.end()), lessons.end());
    for (const auto& [date, period, subject] : lessons) {
        std::vector<Row> rows;
        for (const Row& row : authenticated)
            if (row.values[1].toString() == date && row.values[2].toInt() == period && row.values[3].toString() == subject)
                rows.push_back(row);
        // Only this lesson's rows are in the waiting table when it is authenticated.
        insertRows(rows);
        const rollgate::LessonKey key{date, period, subject};
        const auto outcome = history::authenticate(ctx, key, key);
        ASSERT_EQ(outcome, rollgate::AuthenticationOutcome::Completed) << dialogs.messages.join('|').toStdString();
    }
    // The rows that were waiting before are put back last, so that none of them is swept into a
    // lesson.
    insertRows(waiting);
}
