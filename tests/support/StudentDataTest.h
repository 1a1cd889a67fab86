#pragma once
#include "TestDatabases.h"
#include <QVariant>
#include <ostream>

// Readable failures for texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Databases with helpers to lay out what the record card and the alert lists read: students, subjects,
// registrations, lesson tallies and day-summary rows.
class StudentDataTest : public DbTest {
protected:
    void addStudent(const QString& number, const QString& name)
    {
        sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)"), {number, name});
    }
    // minimum may be an invalid QVariant for a subject without one (Null).
    void addSubject(const QString& code, const QString& name, double planned, const QVariant& minimum)
    {
        sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA, KMtani, KMsaitei) VALUES (?, ?, ?, ?)"),
            {code, name, planned, minimum.isValid() ? minimum : QVariant(QMetaType::fromType<double>())});
    }
    void registerFor(const QString& number, const QString& subject)
    {
        sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {number, subject});
    }
    void addTally(const QString& number, const QString& subject, int held, int attended)
    {
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, jcnt, scnt) VALUES (?, 1, ?, ?, ?)"),
            {subject, number, held, attended});
    }
    // The student's DaySummary row ("99995"); windowStart as the update ("yy/mm/dd") or the rebuild stores it.
    void addDaySummary(const QString& number, const QString& windowStart, int run)
    {
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, renzoku) VALUES (?, '99995', ?, ?)"),
            {number, windowStart, run});
    }
    QVariant value(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query = sql(db, statement, values);
        return query.isActive() && query.next() ? query.value(0) : QVariant();
    }
};
