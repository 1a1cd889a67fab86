#pragma once
#include "common/AppContext.h"
#include "common/LessonKey.h"
#include "routines/LessonAuthentication.h"
#include <QDate>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

// A school's history of authenticated lessons, replayed day by day with the clock on the day each lesson was
// authenticated, so that a school where a touch or a lesson never happened can be made beside one where it
// was taken back; and the statistics as their readers read them, compared between two such schools.
namespace history {

struct Touch {
    QString card;
    QString entry; // "hh:mm:ss"
    QString exit;  // "" for none
};

struct HistoryLesson {
    QString date; // "yy/mm/dd"
    int period = 1;
    QString subject;
    QDate authenticatedOn; // the clock's day at the authentication: the lesson's own day or a later one
    std::vector<Touch> touches;

    QString name() const;
};

// rollgate's authentication of the source lesson's raw rows into the target lesson, showing no progress.
rollgate::AuthenticationOutcome authenticate(common::AppContext& context, const common::LessonKey& source,
                                             const common::LessonKey& target);

// Raw rows of each lesson's touches, judged from their times as a reader intake judges them, and the lesson
// authenticated by rollgate, one after the other with the clock on the day of each. A lesson without a touch
// is passed over. The clock stays on the last day. Returns the lessons whose authentication did not
// complete (empty when every one did).
QStringList replay(common::AppContext& context, const std::vector<HistoryLesson>& lessons);

// The history without one card's touch of one lesson, or without the lesson.
std::vector<HistoryLesson> withoutTouch(std::vector<HistoryLesson> lessons, const HistoryLesson& lesson,
                                        const QString& card);
std::vector<HistoryLesson> withoutLesson(std::vector<HistoryLesson> lessons, const HistoryLesson& lesson);

// The three statistics tables, absentwatch's list, the registrations and the authenticated rows, as their
// readers read them: an empty text is no value, a number is a number whatever its column type. The window
// rows are first moved on to the window ending today, as the next statistics update of the day would move
// them, so that two schools are compared on the same days.
struct Statistics {
    struct WindowRow {
        std::vector<std::optional<int>> cells; // S1 .. S31
        QString rate;                          // SGsur
        int run = 0;                           // renzoku
        bool holdsDay() const;
    };
    std::map<std::pair<QString, QString>, WindowRow> windows;          // (gno, kamoku), every row
    std::map<QString, std::vector<std::optional<int>>> subjectWindows; // Jkamoku
    std::map<QString, QString> tallies;                               // "kamoku kbn Gno" -> lessons or codes and counts
    std::map<QString, QString> absentees;                             // absentwatch: gno -> its line
    // (card, subject, date "yy/mm/dd") -> the judgements of the day's lessons, by period.
    std::map<std::tuple<QString, QString, QString>, std::map<int, std::optional<int>>> judgements;
    std::set<std::pair<QString, QString>> registrations; // (student, subject)
    QDate windowStart;
    // Students whose run of absent days and whose rate are what their summary rows give: as the rows were
    // before they were moved on to today's window, and as they are on it.
    std::set<QString> runsAsMeasured, runsOfToday;
    std::set<QString> ratesAsMeasured, ratesOfToday;
};
Statistics readStatistics(const common::AppContext& context);

// The school where the touch of card (a null card: the lesson) was taken back, by 削除 or 戻す, once the
// history had been played, and the school where the history was played without it; each read on `today`.
// Every play starts from empty statistics, raw and authenticated rows, with the registrations as they stand.
// Fails the running test where a lesson is not authenticated or the take-back does not take.
struct TwoSchools {
    Statistics takenBack;
    Statistics without;
};
TwoSchools takeBackAgainstTheSchoolWithoutIt(common::AppContext& context, const std::vector<HistoryLesson>& lessons,
                                             const HistoryLesson& lesson, const QString& card, const QDate& today);

enum class Compared { Everything, TalliesOnly };

// The differences between a school where something was taken back and the school where it never happened
// that none of the known differences explains, one line each; empty when there are none. Known differences
// (each named where it is allowed):
// - a rate the take-back measured afresh from the student's rows, or one that an absence fill or a window
//   shift left as it was in the other school;
// - a run of absent days the take-back measured afresh, or one the other school kept across a window shift;
// - a day's summary cells recounted from the student's subject cells, where the other school keeps the single
//   absence an absence fill counts for a day;
// - the cell of a day with several lessons of a subject: the judgement of the latest period, where the other
//   school keeps the lesson authenticated last;
// - no absence where the other school has the one filled in for a student not registered for the subject,
//   the day after his lesson of it: a student new to the summary rows gets it, and whether he was new then
//   depends on the order the lessons were authenticated in, which no table keeps.
std::vector<std::string> unexplainedDifferences(const Statistics& takenBack, const Statistics& without,
                                                Compared compared = Compared::Everything);

} // namespace history
