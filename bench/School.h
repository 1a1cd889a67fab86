#pragma once
#include "common/AppContext.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <vector>

// A synthetic school of the size the suite is built for: 1,200 students in twelve cohorts of a hundred,
// 120 subjects (ten per cohort, half of them twice a week), six periods a day, six rooms, a 35-week term.
// The benchmark day is the Wednesday of week 18; everything before it is history: authenticated rows, day
// windows and lesson tallies as the suite would have left them the evening before. A larger or smaller
// school has the same shape with more or fewer classes: a cohort of a hundred and its ten subjects per
// hundred students, a room per two cohorts, a teacher per two subjects.
namespace bench {

struct Student {
    QString number;
    QString name;
    QString kana;
    QString grade;
    QString uid; // the tag UID as the reader writes it (16 hex digits)
    int cohort = 0;
};

struct Subject {
    QString code;
    QString name;
    int meetingsPerWeek = 1;
    int teacher = 0;
};

struct Teacher {
    QString card; // "99999…"
    QString name;
};

// One weekly lesson: weekday 0 (Monday) .. 4 (Friday), period 1..6, the room whose reader records it.
struct WeeklyLesson {
    int weekday = 0;
    int period = 0;
    int subject = 0;
    int room = 0;
};

// One student's attendance of one lesson, as the readers would see it.
struct Attendance {
    bool absent = false;
    QTime in;           // first touch
    QTime secondIn;     // a second touch on the way in; null when none
    QTime out;          // null when the student did not touch out
    int judgement = 0;  // what the suite makes of it (history only)
};

// How much history the school has behind it: the main road's benchmarks stop at the Wednesday of week 18;
// the statistics rebuild looks back on the whole term, and there every subject meets once a week, so that
// none passes the 50 lessons a subject's lesson list holds.
enum class History { UpToWeek18, WholeTerm };

constexpr int kDefaultStudents = 1200;
// Students come in cohorts of a hundred, two cohorts to a room (they take turns in its slots).
constexpr int kStudentsPerRoom = 200;

struct SchoolSize {
    int students = kDefaultStudents; // a positive multiple of kStudentsPerRoom
    // Up to week 18 only: whole weeks of history before the day, the Wednesday of the week after. At least
    // five, so that the 31-day windows are full.
    int weeksOfHistory = 17;
};

struct School {
    History history = History::UpToWeek18;
    int cohorts = 0;
    int rooms = 0;
    int weeksOfHistory = 0; // whole weeks before the day
    QDate termStart;
    QDate termEnd;
    QDate day; // the benchmark day; the Monday after the term for a whole term of history
    common::PeriodTimes periods;

    std::vector<Student> students;
    std::vector<Subject> subjects;
    std::vector<Teacher> teachers;
    std::vector<std::vector<int>> registered; // per subject: student indexes
    std::vector<WeeklyLesson> weekly;
    QStringList spareCards; // cards the student master lacks

    // The lessons held on a date (weekday lessons inside the term).
    std::vector<WeeklyLesson> lessonsOn(const QDate& date) const;
    Attendance attendance(int student, const QDate& date, int period) const;
};

// Builds the school; the period times are the installation's (read from a prepared master database).
// Throws platform::Failure for a size the shape cannot hold.
School buildSchool(const common::PeriodTimes& periods, History history = History::UpToWeek18,
                   const SchoolSize& size = {});

// Writes the school into freshly created, empty-of-data databases that already hold the schema and the
// installation data: masters, registrations, timetable, calendar, history and statistics, all in one
// transaction per database. terminalsFolder goes into 期.File for the folder intake.
void writeSchool(const School& school, common::AppContext& context, const QString& terminalsFolder);

// The day's reader files, one per room, as lines in time order (stamp, card, subject, UID).
std::vector<QStringList> readerFiles(const School& school);

} // namespace bench
