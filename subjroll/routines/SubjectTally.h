#pragma once
#include "SubjrollState.h"
#include "common/stats/StatisticsRows.h"
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <array>
#include <optional>
#include <vector>

// What subjroll reads of one subject: its lesson list, its students' tallies, registrations and names.
namespace subjroll {

using LessonSlots = std::array<QVariant, common::stats::kMaxLessonsPerSubject>; // [0] is shuseki1

// The subject's lesson-list row (kbn 0): the date of every slot.
struct LessonList {
    LessonSlots shuseki;
    // Slots among all fifty that hold a date.
    int heldCount() const;
    // The dates from slot 1 up to the first slot without one.
    QStringList leadingDates() const;
};
// nullopt when the subject has no lesson-list row.
std::optional<LessonList> readLessonList(const QSqlDatabase& attendance, const QString& subject);

// Month and day of a lesson date "yy/mm/dd" as numbers without leading zeros; a slot that is no date
// keeps its text as the day.
struct MonthDay {
    QString month;
    QString day;
};
MonthDay monthDayOf(const QString& dateText);
// "m/d" for a CSV heading.
QString csvDateHeading(const QString& dateText);

// One student's tally row (kbn 1).
struct TallyRow {
    QString number;
    QVariant jcnt;
    QVariant scnt;
    LessonSlots shuseki;
};
// The subject's tally rows, by number or by attended lessons (a row without a count first), equal
// counts by number.
std::vector<TallyRow> readTallyRows(const QSqlDatabase& attendance, const QString& subject, ReviewOrder order);

// "ORDER BY" terms that sort by attended lessons the same way on both engines: an unset count first.
QString attendedOrderTerms(const QString& scntColumn, const QString& numberColumn);

// The shuseki shuseki1..50 of the current row of a query that selected them by name.
LessonSlots readSlots(const QSqlQuery& query);

// The rate of the CSV files: scnt ÷ jcnt × 100, "0.0"; empty when jcnt is 0 or unset, or scnt unset.
QString tallyRateText(const TallyRow& row);

// Looks students up in the student master, one at a time.
class StudentLookup {
public:
    explicit StudentLookup(const QSqlDatabase& master);
    struct Student {
        QString name;  // gname; "" when unset
        QString spare; // yobi1; "" when unset
    };
    std::optional<Student> find(const QString& number);

private:
    QSqlQuery m_query;
};

// Whether a student is registered for a subject, looked up for each student on his own.
class RegistrationLookup {
public:
    RegistrationLookup(const QSqlDatabase& attendance, const QString& subject);
    bool isRegistered(const QString& number);

private:
    QSqlQuery m_query;
    QString m_subject;
};

} // namespace subjroll
