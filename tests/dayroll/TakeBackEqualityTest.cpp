// Many small random schools: students registered for some subjects, a card registered for nothing, touches
// in rooms of subjects a student is not registered for, lessons inside and outside the day window,
// authenticated on their own day or a day later and out of order. One touch taken back by 削除, or one lesson
// by 戻す, must leave the statistics and absentwatch's list of the school where it never happened, apart from
// the differences SchoolHistory.h names.
#include "DayrollFixture.h"
#include "SchoolHistory.h"
#include "platform/Values.h"
#include <algorithm>
#include <optional>
#include <random>
#include <set>

using namespace dayroll;
using history::HistoryLesson;

namespace {

const QString kThirdSubject = QStringLiteral("KC");
const QStringList kSchoolStudents{"1001", "1002", "1003", "1004", "1005"};
const QString kRegisteredForNothing = QStringLiteral("1090");
const QDate kLastDay(2026, 6, 15); // the window runs from 26/05/16

enum class TakeBack { Deletion, Revert };

struct School {
    std::vector<std::pair<QString, QString>> registrations; // (student, subject)
    std::vector<HistoryLesson> lessons;                     // in the order they were authenticated
    std::optional<size_t> lateLesson; // a lesson authenticated a day later, after the next day's lesson
};

QString touchTime(const QTime& time) { return time.toString(QStringLiteral("hh:mm:ss")); }

} // namespace

class TakeBackEqualityTest : public DayrollTest {
protected:
    void SetUp() override
    {
        DayrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(kThirdSubject, QStringLiteral("英語"));
        for (const QString& student : kSchoolStudents)
            addStudent(student, QStringLiteral("生徒") + student);
        addStudent(kRegisteredForNothing, QStringLiteral("聴講"));
    }

    School randomSchool(std::mt19937& random)
    {
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto chance = [&pick](int percent) { return pick(100) < percent; };
        School school;
        const QStringList subjects{kSubject, kOther, kThirdSubject};
        for (const QString& student : kSchoolStudents)
            for (const QString& subject : subjects)
                if (chance(50))
                    school.registrations.emplace_back(student, subject);
        const auto registered = [&school](const QString& card, const QString& subject) {
            return std::find(school.registrations.begin(), school.registrations.end(), std::make_pair(card, subject))
                   != school.registrations.end();
        };

        const auto someLesson = [&](const QDate& day, int period, const QString& subject) {
            HistoryLesson lesson{platform::values::toShortDate(day), period, subject, day, {}};
            const QTime start = ctx.periods.start[period];
            QStringList cards = kSchoolStudents;
            cards << kRegisteredForNothing;
            for (const QString& card : cards) {
                if (!chance(registered(card, subject) ? 45 : 15))
                    continue;
                const QTime entry = start.addSecs(60 * (pick(26) - 10));
                const QTime exit = entry.addSecs(60 * (5 + pick(40)));
                lesson.touches.push_back({card, touchTime(entry), chance(40) ? touchTime(exit) : QString("")});
            }
            return lesson;
        };

        // Days around both edges of the window and of its last days, so that lessons fall on days next to
        // each other, inside and outside it.
        const std::vector<QDate> days{QDate(2026, 5, 1),  QDate(2026, 5, 14), QDate(2026, 5, 15), QDate(2026, 5, 16),
                                      QDate(2026, 5, 17), QDate(2026, 6, 1),  QDate(2026, 6, 2),  QDate(2026, 6, 13),
                                      QDate(2026, 6, 14), kLastDay};
        std::set<QString> keys;
        const auto isNew = [&keys](const HistoryLesson& lesson) {
            return keys.insert(lesson.date + QString::number(lesson.period) + lesson.subject).second;
        };
        while (school.lessons.size() < 5) {
            const QDate day = days[static_cast<size_t>(pick(static_cast<int>(days.size())))];
            HistoryLesson lesson = someLesson(day, 1 + pick(3), subjects[pick(static_cast<int>(subjects.size()))]);
            if (!isNew(lesson))
                continue;
            lesson.authenticatedOn = day < kLastDay && chance(40) ? day.addDays(1) : day;
            school.lessons.push_back(lesson);
        }
        // Authenticated day by day; within a day in any order.
        std::shuffle(school.lessons.begin(), school.lessons.end(), random);

        HistoryLesson lateKey;
        // Now and then a subject's lesson of one day authenticated the next day, after that day's lesson, with
        // the card registered for nothing among its touches.
        if (chance(50)) {
            const QDate day = std::vector<QDate>{QDate(2026, 5, 15), QDate(2026, 6, 13), QDate(2026, 6, 14)}[pick(3)];
            const QString subject = subjects[pick(static_cast<int>(subjects.size()))];
            HistoryLesson next = someLesson(day.addDays(1), 1 + pick(3), subject);
            HistoryLesson late = someLesson(day, 1 + pick(3), subject);
            late.authenticatedOn = day.addDays(1);
            if (std::none_of(late.touches.begin(), late.touches.end(),
                             [](const history::Touch& touch) { return touch.card == kRegisteredForNothing; }))
                late.touches.push_back({kRegisteredForNothing, touchTime(ctx.periods.start[late.period]), QString("")});
            if (isNew(next) && isNew(late)) {
                school.lessons.push_back(next);
                school.lessons.push_back(late);
                school.lateLesson = school.lessons.size() - 1;
                lateKey = late;
            }
        }
        std::stable_sort(school.lessons.begin(), school.lessons.end(),
                         [](const HistoryLesson& a, const HistoryLesson& b) { return a.authenticatedOn < b.authenticatedOn; });
        if (school.lateLesson) {
            const auto late = std::find_if(school.lessons.begin(), school.lessons.end(), [&](const HistoryLesson& lesson) {
                return lesson.date == lateKey.date && lesson.period == lateKey.period && lesson.subject == lateKey.subject;
            });
            school.lateLesson = static_cast<size_t>(late - school.lessons.begin());
        }
        return school;
    }

    // The schools of the seeds first .. last, one take-back each.
    void takeBackAtRandom(TakeBack kind, unsigned first, unsigned last)
    {
        for (unsigned seed = first; seed <= last; ++seed) {
            std::mt19937 random(seed);
            const School school = randomSchool(random);
            std::vector<const HistoryLesson*> held;
            for (const HistoryLesson& lesson : school.lessons)
                if (!lesson.touches.empty())
                    held.push_back(&lesson);
            if (held.empty())
                continue; // nobody touched anywhere
            // Half the time the late lesson, or the card registered for nothing there, when there is one.
            const bool late = school.lateLesson && random() % 2 == 0;
            const HistoryLesson& lesson = late ? school.lessons[*school.lateLesson] : *held[random() % held.size()];
            const QString card = late ? kRegisteredForNothing : lesson.touches[random() % lesson.touches.size()].card;

            QStringList told;
            for (const auto& [student, subject] : school.registrations)
                told << student + QLatin1Char('-') + subject;
            told.prepend(QStringLiteral("seed %1, registered:").arg(seed));
            for (const HistoryLesson& authenticated : school.lessons)
                told << authenticated.name();
            told << (kind == TakeBack::Deletion ? QStringLiteral("削除 of %1 at %2").arg(card, lesson.name())
                                                : QStringLiteral("戻す of %1").arg(lesson.name()));
            SCOPED_TRACE(told.join(u'\n').toStdString());

            sql(ctx.attendance, QStringLiteral("DELETE FROM 履修データ"));
            for (const auto& [student, subject] : school.registrations)
                registerFor(student, subject);
            const history::TwoSchools schools = history::takeBackAgainstTheSchoolWithoutIt(
                ctx, school.lessons, lesson, kind == TakeBack::Deletion ? card : QString(), kLastDay);

            // A lesson already outside today's window keeps its day cells and the rows they brought.
            const bool inWindow = *platform::values::parseDate(lesson.date) >= kLastDay.addDays(-30);
            const auto differences = history::unexplainedDifferences(
                schools.takenBack, schools.without, inWindow ? history::Compared::Everything : history::Compared::TalliesOnly);
            std::string listed;
            for (const std::string& difference : differences)
                listed += difference + '\n';
            EXPECT_TRUE(differences.empty()) << listed;
        }
    }
};

TEST_P(TakeBackEqualityTest, ADeletedTouchLeavesTheSchoolWhereItNeverHappened)
{
    takeBackAtRandom(TakeBack::Deletion, 101, 200);
}

TEST_P(TakeBackEqualityTest, ARevertedLessonLeavesTheSchoolWhereItNeverHappened)
{
    takeBackAtRandom(TakeBack::Revert, 1, 100);
}

VELMORA_ON_BOTH_ENGINES(TakeBackEqualityTest);
