#pragma once
#include "TestDatabases.h"
#include "routines/ManualWorkTable.h"
#include <QStringList>

// Databases with two subjects, a few students and a teacher, for the lesson KA, period 2, on the test
// clock's day 26/06/15 (the last day of the day window).
class HandrollTest : public DbTest {
protected:
    void SetUp() override;

    static inline const QString kDate = QStringLiteral("26/06/15");
    static inline const QString kSubject = QStringLiteral("KA");
    static constexpr int kPeriod = 2;
    static handroll::LessonKey lesson(int period = kPeriod, const QString& subject = kSubject,
                                      const QString& date = kDate)
    {
        return {date, period, subject};
    }

    void addStudent(const QString& number, const QString& name, const QString& grade = QStringLiteral("1"));
    void registerFor(const QString& number, const QString& subject = kSubject);
    void addWorkRow(const QString& number, const handroll::LessonKey& lesson, const QVariant& code = 0,
                    const QVariant& text = QVariant());
    void addAuthenticated(const QString& number, const handroll::LessonKey& lesson);

    // One value of a query (invalid when there is no row).
    QVariant value(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
    // The rows of a query, each row's cells joined by "|", Null shown as "<null>".
    QStringList rows(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
    // Every row of every table of both databases, each table's rows sorted: equal dumps, equal data.
    std::string dump();
};
