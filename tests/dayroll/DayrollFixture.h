#pragma once
#include "TestDatabases.h"
#include "routines/DayrollState.h"
#include <QStringList>
#include <array>
#include <string>

// Databases with two subjects and helpers to lay out students, raw and authenticated rows, to authenticate
// a lesson the way rollgate does, and to read the statistics as their readers do. The test clock's day,
// 26/06/15, is the last day (S31) of the day window.
class DayrollTest : public DbTest {
protected:
    void SetUp() override;

    static inline const QString kDate = QStringLiteral("26/06/15");
    static inline const QString kSubject = QStringLiteral("KA");
    static inline const QString kOther = QStringLiteral("KB");
    static constexpr int kToday = 31; // day index of kDate
    static constexpr int kNone = -1;  // an empty cell

    dayroll::LessonKey lesson(int period = 1, const QString& subject = kSubject, const QString& date = kDate) const
    {
        return {date, period, subject};
    }

    void addSubject(const QString& code, const QString& name);
    void addStudent(const QString& cardNo, const QString& name, const QString& grade = {});
    void registerFor(const QString& cardNo, const QString& subject = kSubject);
    void addRaw(const QString& cardNo, const QVariant& entry, const QVariant& exit, const QVariant& code,
                const QVariant& text, int period = 1, const QString& date = kDate, const QString& subject = kSubject);
    void addAuthenticated(const QString& cardNo, const QVariant& entry, const QVariant& exit, const QVariant& code,
                          const QVariant& text, int period = 1, const QString& subject = kSubject,
                          const QString& date = kDate);
    // rollgate's authentication of the raw lesson (subject KA) under the target subject; fails the test
    // unless it completes.
    void authenticate(int period = 1, const QString& date = kDate, const QString& target = kSubject);

    QVariant value(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
    QVariant authColumn(const QString& card, const QString& column, int period = 1, const QString& subject = kSubject);

    // Statistics as their readers see them (Null and empty text alike).
    int dayCell(const QString& gno, const QString& kamoku, int day = kToday);
    int subjectCell(const QString& kamoku, int day = kToday);
    std::array<int, 6> summary(const QString& gno, int day = kToday); // "99990" .. "99995"
    QString rate(const QString& gno);
    QStringList lessonList(const QString& subject = kSubject);
    // The student's first n tally codes, then "jcnt/scnt"; "<none>" without a row.
    QString tally(const QString& gno, int n = 2, const QString& subject = kSubject);
    // Every row of the three statistics tables, read through the reading rules, sorted. Without the rates,
    // for a comparison with authenticateAfresh(): an authentication's absentee fill leaves a student's rate
    // as it was, so a school's rates depend on the order its lessons came in, not only on their rows.
    std::string statistics(bool withRates = true);
    // The school whose lessons were authenticated directly in the state they are in now: the statistics
    // emptied, and every authenticated lesson's rows authenticated again by rollgate as raw rows, in order
    // of date, period and subject. Raw rows waiting for authentication stay where they are.
    void authenticateAfresh();
};
