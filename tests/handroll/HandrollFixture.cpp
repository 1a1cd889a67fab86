/*
 * Setup and SQL helpers for the handroll tests. SetUp fills the master database with two subjects
 * and five people, and registers 1001 to 1003 for KA. The add helpers insert student,
 * registration, work and authenticated rows with bound values. value and rows read results back as
 * plain text that tests compare directly. dump renders every table of both databases so a test can
 * compare whole database states before and after a call.
 */
#include "HandrollFixture.h"
#include "common/schema/Schema.h"
#include <QSqlRecord>
#include <algorithm>

void HandrollTest::SetUp()
{
    DbTest::SetUp();
    // Seeding is skipped when the base setup skipped the engine or failed fatally.
    if (IsSkipped() || HasFatalFailure())
        return;
    for (const auto& [code, name] : {std::pair{"KA", "国語"}, std::pair{"MA", "数学"}})
        sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA, KMtani, KMsaitei) VALUES (?, ?, ?, ?)"),
            {QString::fromUtf8(code), QString::fromUtf8(name), 30, 20});
    addStudent(QStringLiteral("1001"), QStringLiteral("青木 一郎"));
    addStudent(QStringLiteral("1002"), QStringLiteral("井上 花子"));
    addStudent(QStringLiteral("1003"), QStringLiteral("上田 三郎"));
    addStudent(QStringLiteral("2001"), QStringLiteral("江藤 四郎"));
    addStudent(QStringLiteral("9000"), QStringLiteral("大野 先生"), QStringLiteral("99"));
    registerFor(QStringLiteral("1001"));
    registerFor(QStringLiteral("1002"));
    registerFor(QStringLiteral("1003"));
}

void HandrollTest::addStudent(const QString& number, const QString& name, const QString& grade)
{
    // The kana is "ｶﾅ" plus the number, e.g. ｶﾅ2001, as the main window's list later shows it.
    sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname, Gkna, gakunen) VALUES (?, ?, ?, ?)"),
        {number, name, QStringLiteral("ｶﾅ") + number, grade});
}

void HandrollTest::registerFor(const QString& number, const QString& subject)
{
    sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {number, subject});
}

void HandrollTest::addWorkRow(const QString& number, const handroll::LessonKey& key, const QVariant& code,
                              const QVariant& text)
{
    // A missing text binds a null typed as a string. The column then stores NULL, which rows()
    // renders as "<null>", as in "2001|26/06/15|2|KA|0|<null>".
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 出席データ手動 (SGno, Sdate, Sjigen, Skamoku, Shantei, ShanteiN) "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {number, key.date, key.period, key.subject, code,
         text.isValid() ? text : QVariant(QMetaType::fromType<QString>())});
}

void HandrollTest::addAuthenticated(const QString& number, const handroll::LessonKey& key)
{
    // Start time is fixed at 09:00:00, the end time and the text are empty, and the judgement is
    // 1.
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {number, key.date, key.period, key.subject, QStringLiteral("09:00:00"), QStringLiteral(""), 1,
         QStringLiteral("")});
}

QVariant HandrollTest::value(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query = sql(db, statement, values);
    // A failed statement and an empty result both give an invalid QVariant.
    return query.isActive() && query.next() ? query.value(0) : QVariant();
}

QStringList HandrollTest::rows(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query = sql(db, statement, values);
    QStringList out;
    // isActive ends the loop at once when the statement failed, so a failed query yields an empty
    // list.
    while (query.isActive() && query.next()) {
        QStringList cells;
        for (int i = 0; i < query.record().count(); ++i)
            cells << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

std::string HandrollTest::dump()
{
    QStringList out;
    for (const auto& table : common::schema::tables()) {
        const QSqlDatabase& db =
            table.database == common::schema::DatabaseKind::Master ? ctx.master : ctx.attendance;
        QStringList tableRows = rows(db, QStringLiteral("SELECT * FROM %1").arg(common::schema::sqlName(table.name)));
        // Sorting makes the dump independent of the order in which each engine returns rows.
        std::sort(tableRows.begin(), tableRows.end());
        // Each table's rows are headed by "== " and its name, so equal dumps need the same rows in
        // the same tables.
        out << QStringLiteral("== ") + table.name << tableRows;
    }
    return out.join(QLatin1Char('\n')).toStdString();
}
