// What dayroll does to authenticated lessons, in random order: corrections from times and by the picker,
// additions, deletions, reverts (a reverted lesson now and then authenticated again) and touches taken in
// after an authentication. Afterwards the statistics must be those of a school whose lessons were
// authenticated directly in the state the sequence left.
#include "DayrollFixture.h"
#include "common/Judgement.h"
#include "common/TouchRecording.h"
#include "routines/AttendanceCorrection.h"
#include "routines/LessonRevert.h"
#include <algorithm>
#include <array>
#include <random>
#include <vector>

using namespace dayroll;

namespace {

// One of KA's lessons in the sequence. `authenticated` follows its state through reverts and
// re-authentications and decides which actions apply. A byHand lesson gets rows with empty times
// and a random code 0 to 4, so time corrections and touches skip it.
struct PlannedLesson {
    QString date;
    int period = 1;
    bool byHand = false; // rows without times, judged by the picker
    bool authenticated = false;
};

// Formats 08:45 as "08:45:00", the text form that addRaw, CorrectFromTimes and RecordTouch take.
QString timeText(const QTime& time) { return time.toString(QStringLiteral("hh:mm:ss")); }

} // namespace

class CorrectionEqualityTest : public DayrollTest {
protected:
    // Sorted by card so that a seeded index always lands on the same card.
    QStringList cardsOf(const PlannedLesson& lesson)
    {
        QStringList cards;
        QSqlQuery query = sql(ctx.attendance,
                              "SELECT Sgno FROM 出席認証データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ? ORDER BY Sgno",
                              {lesson.date, lesson.period, kSubject});
        while (query.next())
            cards << query.value(0).toString();
        return cards;
    }
};

TEST_P(CorrectionEqualityTest, RandomCorrectionsLeaveTheStatisticsOfADirectAuthentication)
{
    const QStringList students{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"};
    for (const QString& student : students)
        addStudent(student, student);

    // Each seed replays its own sequence from scratch, and the trace names the seed so that a
    // failure can be replayed.
    for (const unsigned seed : {20260615u, 7u, 1234u, 99u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // pick(n) draws 0 to n-1, so n must be positive. chance(p) is true for p of pick(100)'s
        // 100 values; chance(60) holds on 0 to 59.
        const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
        const auto chance = [&pick](int percent) { return pick(100) < percent; };
        // Clears every table so that no rows of the previous seed carry over.
        for (const char* table : {"出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ", "出席認証データ", "出席データ",
                                  "履修データ"})
            sql(ctx.attendance, QStringLiteral("DELETE FROM %1").arg(QString::fromUtf8(table)));
        for (const QString& student : students)
            if (chance(60))
                registerFor(student);

        // Everybody was at KB's lesson of 26/06/01, so that everybody has his summary rows in both schools.
        for (const QString& student : students)
            addRaw(student, "08:45:00", QString(""), 1, QString(""), 1, "26/06/01");
        authenticate(1, "26/06/01", kOther);

        // KA's lessons, two of them on two days; the first is never touched, so that KA keeps a lesson.
        std::vector<PlannedLesson> lessons{{"26/06/03", 1, false, false}, {"26/06/08", 1, chance(30), false},
                                           {"26/06/08", 2, chance(30), false}, {"26/06/11", 2, chance(30), false},
                                           {"26/06/15", 1, chance(30), false}, {"26/06/15", 3, chance(30), false}};
        const auto periodStart = [this](const PlannedLesson& lesson) { return ctx.periods.start[lesson.period]; };
        // pick(26) - 10 ranges from -10 to 15, so entries fall from 10 minutes before to 15
        // minutes after the period's start.
        const auto someEntry = [&](const PlannedLesson& lesson) { return periodStart(lesson).addSecs(60 * (pick(26) - 10)); };
        const auto someExit = [&](const PlannedLesson& lesson, const QTime& entry) {
            // Within the lesson, after the entry; now and then none.
            const QTime end = ctx.periods.end[lesson.period];
            // 5 to 44 minutes after the entry. This draw is taken on every call, even when no exit
            // results.
            const QTime exit = entry.addSecs(60 * (5 + pick(40)));
            return chance(40) && exit < end ? std::optional<QString>(timeText(exit)) : std::nullopt;
        };
        // Each student gets a row with a 65% chance. Timed rows get the judgement their times
        // give, so the stored code agrees with the times. The lesson is authenticated even if no
        // row was added.
        for (PlannedLesson& lesson : lessons) {
            for (const QString& student : students) {
                if (!chance(65))
                    continue;
                if (lesson.byHand) {
                    const int code = pick(5);
                    addRaw(student, QString(""), QString(""), code, common::judgementText(code), lesson.period, lesson.date);
                } else {
                    const QTime entry = someEntry(lesson);
                    const QString exit = someExit(lesson, entry).value_or(QString(""));
                    const int code = common::judgementOfTimes(timeText(entry), exit, periodStart(lesson));
                    addRaw(student, timeText(entry), exit, code, common::judgementText(code), lesson.period, lesson.date);
                }
            }
            authenticate(lesson.period, lesson.date);
            lesson.authenticated = true;
        }

        QStringList done;
        for (int step = 0; step < 60; ++step) {
            // With six lessons this gives index 1 to 5, never 0, so 26/06/03 keeps KA's lesson.
            const size_t index = 1 + static_cast<size_t>(pick(static_cast<int>(lessons.size()) - 1));
            PlannedLesson& lesson = lessons[index];
            const LessonKey key = this->lesson(lesson.period, kSubject, lesson.date);
            const QStringList cards = lesson.authenticated ? cardsOf(lesson) : QStringList();
            // Any of the eight students, with or without a row; only action 3 uses it.
            const QString student = students[pick(static_cast<int>(students.size()))];
            // Corrections, deletions and additions twice as often as the rest.
            const int action = std::array{0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6}[static_cast<size_t>(pick(11))];
            if (action == 5) { // authenticated again, where no other lesson of KA that day is
                const bool alone = std::none_of(lessons.begin(), lessons.end(), [&](const PlannedLesson& other) {
                    return &other != &lesson && other.date == lesson.date && other.authenticated;
                });
                // Re-authentication needs a reverted lesson that still has raw rows and no other
                // KA lesson authenticated on its date. Otherwise the step does nothing and records
                // nothing.
                if (lesson.authenticated || !alone ||
                    count(ctx.attendance, "SELECT COUNT(*) FROM 出席データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?",
                          {lesson.date, lesson.period, kSubject}) == 0)
                    continue;
                authenticate(lesson.period, lesson.date);
                lesson.authenticated = true;
                done << QStringLiteral("authenticated again %1-%2").arg(lesson.date).arg(lesson.period);
                continue;
            }
            // Every other action needs an authenticated lesson with at least one row to pick a
            // card from.
            if (!lesson.authenticated || cards.isEmpty())
                continue;
            const QString card = cards[pick(static_cast<int>(cards.size()))];
            switch (action) {
            case 0: // a row's times corrected
                if (lesson.byHand)
                    continue;
                {
                    const QTime entry = someEntry(lesson);
                    CorrectFromTimes(ctx, key, card, {timeText(entry), someExit(lesson, entry)});
                }
                done << QStringLiteral("times of %1").arg(card);
                break;
            case 1: // a row's judgement picked
                if (!lesson.byHand)
                    continue;
                // The card was read from the lesson's rows, so the correction must find its row.
                ASSERT_TRUE(CorrectByHand(ctx, key, card, *ReadPickerText(common::judgementPickerLabel(pick(5)))));
                done << QStringLiteral("picked for %1").arg(card);
                break;
            case 2:
                ASSERT_TRUE(DeleteAttendanceRow(ctx, key, card));
                done << QStringLiteral("deleted %1").arg(card);
                break;
            case 3: // a student added, or a row added to again
                if (lesson.byHand) {
                    // The picker adds a row, or sets the picked judgement on an existing row and
                    // keeps its times. On a timed lesson, CorrectFromTimes adds the card or
                    // corrects its row.
                    AddByHand(ctx, key, student, *ReadPickerText(common::judgementPickerLabel(pick(5))));
                } else {
                    const QTime entry = someEntry(lesson);
                    CorrectFromTimes(ctx, key, student, {timeText(entry), someExit(lesson, entry)});
                }
                done << QStringLiteral("added %1").arg(student);
                break;
            case 4:
                // A revert must report one row for each card the lesson held.
                ASSERT_EQ(RevertPeriod(ctx, key), static_cast<int>(cards.size()));
                lesson.authenticated = false;
                done << QStringLiteral("reverted");
                break;
            case 6: // a touch taken in after the authentication
                if (lesson.byHand)
                    continue;
                // The touch falls 0 to 39 minutes after a random entry and is recorded as a reader
                // touch for this lesson.
                common::RecordTouch(ctx, student, lesson.date, timeText(someEntry(lesson).addSecs(60 * pick(40))),
                                    common::TouchMode::ReaderTouch, lesson.period, kSubject);
                done << QStringLiteral("touch of %1").arg(student);
                break;
            }
            // Reached only after a break, which has always appended an entry first. Skipped steps
            // leave `done` untouched.
            done.last().prepend(QStringLiteral("%1-%2: ").arg(lesson.date).arg(lesson.period));
        }

        const std::string corrected = statistics(false);
        authenticateAfresh();
        // On a mismatch, the message lists the steps of this seed in order.
        ASSERT_EQ(corrected, statistics(false)) << done.join(u'\n').toStdString();
    }
}

VELMORA_ON_BOTH_ENGINES(CorrectionEqualityTest);
