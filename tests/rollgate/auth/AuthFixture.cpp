/*
 * Helpers for the attendance-authentication tests. SetUp adds the default subject, and the other
 * helpers insert rows into the master and attendance databases. Optional values passed as invalid
 * QVariants become typed NULLs. value() reads a single result, and dump() renders every schema
 * table as sorted text so that two database states can be compared as strings.
 */
#include "AuthFixture.h"
#include "common/schema/Schema.h"
#include <QSqlRecord>
#include <algorithm>

void AuthTest::SetUp()
{
    DbTest::SetUp();
    // Nothing is inserted when the base fixture skipped or failed.
    if (IsSkipped() || HasFatalFailure())
        return;
    addSubject(kSubject, QStringLiteral("国語"));
}

void AuthTest::addSubject(const QString& code, const QString& name)
{
    // Every subject gets 30 planned lessons and a minimum of 20.
    sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA, KMtani, KMsaitei) VALUES (?, ?, ?, ?)"),
        {code, name, 30, 20});
}

void AuthTest::addStudent(const QString& cardNo, const QString& name, const QString& grade)
{
    sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname, gakunen) VALUES (?, ?, ?)"),
        {cardNo, name, grade});
}

void AuthTest::registerFor(const QString& cardNo, const QString& subject)
{
    sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {cardNo, subject});
}

void AuthTest::setRegistrationSwitch(int risyu)
{
    // The statement has no WHERE clause, so it sets the switch on every row of 期.
    sql(ctx.master, QStringLiteral("UPDATE 期 SET risyu = ?"), {risyu});
}

void AuthTest::addRaw(const QString& cardNo, const QString& entry, const QVariant& exit, const QVariant& code,
                      const QString& text, int period, const QString& subject, const QString& date)
{
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {cardNo, date, period, subject, entry, exit.isValid() ? exit : QVariant(QMetaType::fromType<QString>()),
         code.isValid() ? code : QVariant(QMetaType::fromType<int>()), text});
}

void AuthTest::addAuthenticated(const QString& cardNo, const QVariant& entry, const QVariant& exit,
                                const QVariant& code, const QString& text, int period, const QString& subject)
{
    // Unlike addRaw, the code is passed as given, so an invalid code is not turned into NULL here.
    auto orNull = [](const QVariant& v) { return v.isValid() ? v : QVariant(QMetaType::fromType<QString>()); };
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {cardNo, kDate, period, subject, orNull(entry), orNull(exit), code, text});
}

QVariant AuthTest::value(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
{
    QSqlQuery query = sql(db, statement, values);
    // Yields an invalid QVariant both when the statement failed and when it returned no row.
    return query.isActive() && query.next() ? query.value(0) : QVariant();
}

std::string AuthTest::dump()
{
    QStringList out;
    for (const auto& table : common::schema::tables()) {
        // Each table is read from the database its schema entry names.
        const QSqlDatabase& db =
            table.database == common::schema::DatabaseKind::Master ? ctx.master : ctx.attendance;
        QSqlQuery query = sql(db, QStringLiteral("SELECT * FROM %1").arg(common::schema::sqlName(table.name)));
        QStringList rows;
        while (query.next()) {
            QStringList cells;
            for (int i = 0; i < query.record().count(); ++i) {
                const QVariant cell = query.value(i);
                cells << (cell.isNull() ? QStringLiteral("<null>") : cell.toString());
            }
            rows << cells.join(QLatin1Char('|'));
        }
        // Sorting removes any dependence on row order, so equal data always gives equal text.
        std::sort(rows.begin(), rows.end());
        // A "== name" header comes before each table's rows, so an empty table still appears in
        // the dump.
        out << QStringLiteral("== ") + table.name << rows;
    }
    return out.join(QLatin1Char('\n')).toStdString();
}

