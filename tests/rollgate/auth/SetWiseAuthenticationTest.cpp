// The set-wise authentication against the row-by-row one: the same stored state and lessons, each way in
// turn, must leave every table equal, value and stored kind.
#include "AuthFixture.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Values.h"
#include <QSqlRecord>
#include <algorithm>
#include <iterator>
#include <random>

using rollgate::AuthenticationWay;
using rollgate::LessonKey;

namespace {

// The tables compared after each authentication; 学生マスター lives in the master database and all the
// others in the attendance one, which is how tables() and clear() pick the connection.
const QStringList kChangedTables{QStringLiteral("学生マスター"), QStringLiteral("履修データ"),
                                 QStringLiteral("出席データ"),  QStringLiteral("出席認証データ"),
                                 QStringLiteral("出欠状況データ"), QStringLiteral("出欠状況科目ファイル"),
                                 QStringLiteral("科目別出欠状況データ")};

// A Null typed as QString, so a bound parameter is stored as typed Null text rather than an
// untyped value.
QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }

// The rows only one side has, for a failure one can read.
std::string onlyOneSide(QStringList first, QStringList second, const QString& firstName, const QString& secondName)
{
    // set_difference needs sorted ranges; the lists are taken by value, so sorting here leaves the
    // caller's lists untouched.
    first.sort();
    second.sort();
    QStringList firstOnly, secondOnly;
    std::set_difference(first.begin(), first.end(), second.begin(), second.end(), std::back_inserter(firstOnly));
    std::set_difference(second.begin(), second.end(), first.begin(), first.end(), std::back_inserter(secondOnly));
    QStringList out;
    for (const QString& row : firstOnly)
        out << firstName + QStringLiteral(" only: ") + row;
    for (const QString& row : secondOnly)
        out << secondName + QStringLiteral(" only: ") + row;
    return out.join(u'\n').toStdString();
}

// The int counterpart of nullText, for Null number cells.
QVariant nullNumber() { return QVariant(QMetaType::fromType<int>()); }

} // namespace

class SetWiseAuthentication : public AuthTest {
protected:
    // Every row of the tables an authentication changes, each cell with the kind the engine gives back.
    QStringList tables()
    {
        // Each row becomes "table|kind:value|…", with <null> for Null. Rows are sorted within each
        // table, so the order on disk never matters, while the tables follow kChangedTables. Two
        // results are equal only when values and stored kinds agree, so qlonglong:1 and int:1
        // differ.
        QStringList out;
        for (const QString& table : kChangedTables) {
            const QSqlDatabase& db = table == QStringLiteral("学生マスター") ? ctx.master : ctx.attendance;
            QSqlQuery query = sql(db, QStringLiteral("SELECT * FROM %1").arg(table));
            QStringList rows;
            while (query.next()) {
                QStringList cells{table};
                for (int i = 0; i < query.record().count(); ++i) {
                    const QVariant v = query.value(i);
                    cells << (v.isNull() ? QStringLiteral("<null>")
                                         : QString::fromLatin1(v.metaType().name()) + u':' + v.toString());
                }
                rows << cells.join(u'|');
            }
            rows.sort();
            out << rows;
        }
        return out;
    }

    void clear()
    {
        // Empties every compared table, so each way starts from nothing but what lay writes.
        for (const QString& table : kChangedTables)
            sql(table == QStringLiteral("学生マスター") ? ctx.master : ctx.attendance,
                QStringLiteral("DELETE FROM %1").arg(table));
    }

    // Runs the lessons on the state `lay` makes, both ways; returns the two sets of tables.
    template <typename Lay>
    std::pair<QStringList, QStringList> bothWays(Lay lay, const std::vector<LessonKey>& lessons)
    {
        std::pair<QStringList, QStringList> result;
        // RowByRow runs first and fills result.first, then SetWise fills result.second. lay is
        // called after each clear, so it must rebuild the same state both times, which the seeded
        // callers ensure.
        for (const AuthenticationWay way : {AuthenticationWay::RowByRow, AuthenticationWay::SetWise}) {
            clear();
            lay();
            for (const LessonKey& lesson : lessons) {
                // One Yes is queued per lesson for the question raised on a lesson authenticated
                // before. Clearing afterwards keeps an unused answer from reaching the next
                // lesson.
                dialogs.answers.push_back(platform::Answer::Yes); // a lesson authenticated before: go on
                RecordingProgress progress;
                rollgate::AuthenticateLesson(ctx, lesson, lesson, progress, way);
                dialogs.answers.clear();
            }
            (way == AuthenticationWay::RowByRow ? result.first : result.second) = tables();
        }
        return result;
    }

    void windowRow(const QString& gno, const QString& kamoku, const QVariant& start, const std::vector<QVariant>& cells,
                   const QVariant& rate = nullText(), const QVariant& run = nullNumber())
    {
        // Columns are gno, kamoku, Symd, then day columns 1..kStatusWindowDays filled from cells
        // in order, then SGsur and renzoku. Callers pass 31 cells.
        QStringList columns{QStringLiteral("gno"), QStringLiteral("kamoku"), QStringLiteral("Symd")};
        QVariantList values{gno, kamoku, start};
        for (int i = 0; i < common::stats::kStatusWindowDays; ++i) {
            columns << common::stats::dayColumn(i + 1);
            values << cells[i];
        }
        columns << QStringLiteral("SGsur") << QStringLiteral("renzoku");
        values << rate << run;
        // The placeholder list is built from the column count, so names and "?"s always match one
        // to one.
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 出欠状況データ (%1) VALUES (%2)")
                .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
            values);
    }
};

TEST_P(SetWiseAuthentication, RandomStatesAndLessonsLeaveTheTablesTheRowByRowWayLeaves)
{
    // A fixed seed makes all 24 rounds, and a failing round number, repeatable.
    std::mt19937 random(20260615);
    const auto chance = [&random](int percent) { return int(random() % 100) < percent; };
    const QDate today(2026, 6, 15);
    addSubject(QStringLiteral("KB"), QStringLiteral("数学"));
    const QStringList students{"S01", "S02", "S03", "S04", "S05", "S06", "S07", "S08"};
    const QStringList subjects{kSubject, QStringLiteral("KB")};
    // Taken before the rounds; the last check requires that no round fell back to the row-by-row
    // way.
    const int before = rollgate::lessonsAuthenticatedRowByRow();

    for (int round = 0; round < 24; ++round) {
        // Each round's seed is captured by lay, so both ways rebuild exactly the same state from a
        // fresh generator.
        const unsigned seed = random();
        // Day 31 (today), day 30, or earlier; some rounds on an older window, which the first student moves.
        const int back = std::array{0, 1, 1, 5, 12}[random() % 5];
        // In 25% of rounds the window starts 1 to 40 days earlier than the default 30, so day 31
        // is no longer today.
        const int windowBack = chance(25) ? int(1 + random() % 40) : 0;
        const bool fullList = chance(20);
        std::vector<LessonKey> lessons;
        // One to three lessons, each period 1 or 2, and each kSubject or KB.
        for (int n = 1 + int(random() % 3); n > 0; --n)
            lessons.push_back({platform::values::toShortDate(today.addDays(-int(random() % 2) * back)),
                               1 + int(random() % 2), subjects[int(random() % 2)]});
        if (chance(30))
            lessons.push_back(lessons.front()); // authenticated again

        const auto lay = [&, seed] {
            std::mt19937 r(seed);
            const auto pct = [&r](int percent) { return int(r() % 100) < percent; };
            setRegistrationSwitch(pct(50) ? 1 : 0);
            // With windowBack 0 the window starts 30 days before today, so today is day 31.
            const QVariant start = platform::values::toShortDate(today.addDays(-30 - windowBack));
            // 40% of cells are typed Null; the others are drawn from 0..high inclusive.
            const auto someCell = [&](int high) -> QVariant {
                return pct(40) ? nullNumber() : QVariant(int(r() % (high + 1)));
            };
            for (const QString& s : students) {
                if (s != "S08")
                    addStudent(s, s, pct(10) ? QStringLiteral("99") : QString());
                for (const QString& k : subjects) {
                    if (pct(60))
                        registerFor(s, k);
                    if (pct(70)) { // his subject row; sometimes none
                        std::vector<QVariant> cells;
                        for (int i = 0; i < 31; ++i)
                            cells.push_back(someCell(4));
                        windowRow(s, k, start, cells);
                    }
                }
                // Six summary subjects from kSummarySubjects. The sixth takes cells up to 2, rate
                // "50.0" and renzoku 3; the others take cells up to 3 with Null rate and run.
                for (int t = 0; t < 6; ++t) {
                    if (pct(15))
                        continue; // a missing summary row
                    std::vector<QVariant> cells;
                    for (int i = 0; i < 31; ++i)
                        cells.push_back(someCell(t == 5 ? 2 : 3));
                    windowRow(s, common::stats::kSummarySubjects[t], start, cells,
                              t == 5 ? QVariant(QStringLiteral("50.0")) : nullText(), t == 5 ? QVariant(3) : nullNumber());
                }
            }
            addStudent(QStringLiteral("9999900001"), QStringLiteral("先生"), QStringLiteral("99"));
            for (const QString& k : subjects) {
                // 80% of subjects get a subject-file row with each of S1..S31 set to 1 or Null.
                if (pct(80)) {
                    QStringList columns{QStringLiteral("Jkamoku"), QStringLiteral("Symd")};
                    QVariantList values{k, start};
                    for (int i = 1; i <= 31; ++i) {
                        columns << common::stats::dayColumn(i);
                        values << (pct(50) ? QVariant(1) : nullNumber());
                    }
                    sql(ctx.attendance, QStringLiteral("INSERT INTO 出欠状況科目ファイル (%1) VALUES (%2)")
                                            .arg(columns.join(u','), QStringList(columns.size(), "?").join(u',')),
                        values);
                }
                if (pct(70)) { // a lesson list, sometimes full, and tallies
                    // Fifty slots in fullList rounds, else 0 to 5. Dates run one day apart from 69
                    // days ago, or ten days apart from 60 days ago (i=5 gives 20 days ago).
                    const int listed = fullList ? 50 : int(r() % 6);
                    QStringList columns{QStringLiteral("kamoku"), QStringLiteral("kbn"), QStringLiteral("Gno"),
                                        QStringLiteral("jcnt"), QStringLiteral("scnt")};
                    // The kbn 0 row, with empty Gno and zero counts, carries the lesson list.
                    QVariantList values{k, 0, QString(QLatin1String("")), 0, 0};
                    for (int i = 1; i <= listed; ++i) {
                        columns << common::stats::slotColumn(i) << common::stats::periodColumn(i);
                        values << platform::values::toShortDate(today.addDays(-70 + (fullList ? i : 10 * i)))
                               << int(1 + r() % 2);
                    }
                    const auto insert = [&](const QStringList& c, const QVariantList& v) {
                        sql(ctx.attendance, QStringLiteral("INSERT INTO 科目別出欠状況データ (%1) VALUES (%2)")
                                                .arg(c.join(u','), QStringList(c.size(), "?").join(u',')),
                            v);
                    };
                    insert(columns, values);
                    for (const QString& s : students) {
                        if (!pct(50))
                            continue;
                        QStringList c{QStringLiteral("kamoku"), QStringLiteral("kbn"), QStringLiteral("Gno"),
                                      QStringLiteral("jcnt"), QStringLiteral("scnt")};
                        // Now and then a count left Null, which a raised count takes as 0.
                        QVariantList v{k, 1, s, pct(10) ? nullNumber() : QVariant(listed), int(r() % (listed + 1))};
                        for (int i = 1; i <= listed; ++i) {
                            c << common::stats::slotColumn(i);
                            // Each slot holds an empty string (20%) or a digit 0..4 as text.
                            v << (pct(20) ? QVariant(QString(QLatin1String(""))) : QVariant(QString::number(r() % 5)));
                        }
                        insert(c, v);
                    }
                }
            }
            // The raw rows: students, an unknown card (S08), a teacher's card, a card twice.
            for (const LessonKey& lesson : lessons) {
                QStringList cards;
                // One to six cards drawn with replacement, so the same card can appear twice.
                for (int n = 1 + int(r() % 6); n > 0; --n)
                    cards << students[int(r() % students.size())];
                if (pct(30))
                    cards << QStringLiteral("9999900001");
                for (const QString& card : cards) {
                    // Starts fall between 08:10 and 15:10. The end is an hour and a half later or
                    // Null (30%), and the judgement is 0..4 or Null (15%).
                    const int h = 8 + int(r() % 8);
                    addRaw(card, QStringLiteral("%1:10:00").arg(h, 2, 10, QChar(u'0')),
                           pct(30) ? QVariant() : QVariant(QStringLiteral("%1:40:00").arg(h + 1, 2, 10, QChar(u'0'))),
                           pct(15) ? QVariant() : QVariant(int(r() % 5)), QString(), lesson.period, lesson.subject,
                           lesson.date);
                }
                if (pct(25)) // already authenticated rows of the lesson
                    addAuthenticated(cards.front(), QStringLiteral("08:00:00"), nullText(), 1, QString(), lesson.period,
                                     lesson.subject);
            }
        };
        // addAuthenticated writes under the fixture's date; lessons on it are the ones that meet stored rows.
        const auto [reference, setWise] = bothWays(lay, lessons);
        // Stops at the first differing round and prints the rows that only one way left.
        ASSERT_TRUE(setWise == reference) << "round " << round << "\n" << onlyOneSide(reference, setWise, QStringLiteral("row by row"), QStringLiteral("set-wise"));
    }
    // The random states must all be handled set-wise, so the counter must not move.
    EXPECT_EQ(rollgate::lessonsAuthenticatedRowByRow(), before) << "no normal state goes the row-by-row way";
}

// A lesson's touches are taken in card order, one card's in the order stored, whatever their order on disk:
// a touch without a judgement met first takes the lesson off the list (no student keeps it yet) and the
// next one puts it back at the end, which leaves another list than card order does.
TEST_P(SetWiseAuthentication, ALessonsTouchesAreTakenInCardOrderWhateverTheirOrderOnDisk)
{
    // The flag only chooses which of the two touches is written first; the data stays the same.
    const auto lay = [this](bool unjudgedWrittenFirst) {
        addStudent(QStringLiteral("S01"), QStringLiteral("一郎"));
        addStudent(QStringLiteral("S02"), QStringLiteral("二郎"));
        registerFor(QStringLiteral("S01"));
        registerFor(QStringLiteral("S02"));
        // A kbn 0 lesson-list row with no slots, so the lesson starts off the list.
        sql(ctx.attendance,
            QStringLiteral("INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, jcnt, scnt) VALUES (?, 0, '', 0, 0)"),
            {kSubject});
        const auto judged = [this] { addRaw(QStringLiteral("S01"), QStringLiteral("08:40:00"), QVariant(), 1, QString()); };
        // S02's touch has no judgement (Null), unlike S01's judged 1.
        const auto unjudged = [this] { addRaw(QStringLiteral("S02"), QStringLiteral("08:50:00"), QVariant(), QVariant(), QString()); };
        if (unjudgedWrittenFirst) {
            unjudged();
            judged();
        } else {
            judged();
            unjudged();
        }
    };
    for (const AuthenticationWay way : {AuthenticationWay::RowByRow, AuthenticationWay::SetWise}) {
        // Indexed by the bool, so [0] is card order written and [1] is the other order.
        QStringList byOrder[2];
        for (const bool unjudgedFirst : {false, true}) {
            clear();
            lay(unjudgedFirst);
            // With the statistics autovacuum would gather at any moment, PostgreSQL reads so few rows in
            // their order on disk.
            if (engine() == platform::Engine::PostgreSQL)
                sql(ctx.attendance, QStringLiteral("ANALYZE 出席データ"));
            RecordingProgress progress;
            rollgate::AuthenticateLesson(ctx, lesson(), lesson(), progress, way);
            byOrder[unjudgedFirst] = tables();
        }
        // Within each way, both write orders must leave identical tables.
        EXPECT_TRUE(byOrder[0] == byOrder[1]) << (way == AuthenticationWay::SetWise ? "set-wise" : "row by row") << "\n"
                                              << onlyOneSide(byOrder[0], byOrder[1], QStringLiteral("card order written"),
                                                             QStringLiteral("other order written"));
    }
}

TEST_P(SetWiseAuthentication, AStudentWithATwiceStoredSummaryRowGoesTheRowByRowWay)
{
    // The row-by-row update stops for him with "error 0001"; the lesson is handed over whole.
    const auto lay = [this] {
        addStudent(QStringLiteral("S01"), QStringLiteral("一郎"));
        addStudent(QStringLiteral("S02"), QStringLiteral("二郎"));
        registerFor(QStringLiteral("S01"));
        const QVariant start = platform::values::toShortDate(QDate(2026, 6, 15).addDays(-30));
        const std::vector<QVariant> none(31, nullNumber());
        // The same 99990 row is written twice for S01.
        windowRow(QStringLiteral("S01"), QStringLiteral("99990"), start, none);
        windowRow(QStringLiteral("S01"), QStringLiteral("99990"), start, none);
        addRaw(QStringLiteral("S02"), QStringLiteral("08:50:00"), QVariant(), 1, QString());
        addRaw(QStringLiteral("S01"), QStringLiteral("08:50:00"), QVariant(), 1, QString());
    };
    const int before = rollgate::lessonsAuthenticatedRowByRow();
    const auto [reference, setWise] = bothWays(lay, {lesson()});
    EXPECT_EQ(setWise, reference);
    // The random test shows an explicit row-by-row pass does not move the counter, so this single
    // rise comes from the set-wise pass handing the lesson over.
    EXPECT_EQ(rollgate::lessonsAuthenticatedRowByRow(), before + 1);
    // Two messages per pass, from two passes.
    EXPECT_EQ(dialogs.messages.size(), 4u) << "error 0001 and 認証完了, once each way";
}

TEST_P(SetWiseAuthentication, AStudentNewToTheSummaryRowsJudgedOnDayThirtyIsAbsentOnDayThirtyOne)
{
    // Yesterday's lesson (day 30) authenticated after a lesson of the subject today (day 31).
    const LessonKey yesterday{QStringLiteral("26/06/14"), 1, kSubject};
    const auto lay = [this, &yesterday] {
        addStudent(QStringLiteral("S01"), QStringLiteral("一郎"));
        addStudent(QStringLiteral("S02"), QStringLiteral("二郎"));
        registerFor(QStringLiteral("S02"));
        const QVariant start = platform::values::toShortDate(QDate(2026, 6, 15).addDays(-30));
        std::vector<QVariant> own(31, nullNumber());
        windowRow(QStringLiteral("S02"), kSubject, start, own);
        // Index 30 is S31; S01's row has 1 on day 31, while S02's stays all Null.
        own[30] = 1; // S01 was there today
        windowRow(QStringLiteral("S01"), kSubject, start, own);
        QVariantList values{kSubject, start, 1};
        // The subject file marks a lesson of kSubject on day 31.
        sql(ctx.attendance, QStringLiteral("INSERT INTO 出欠状況科目ファイル (Jkamoku, Symd, S31) VALUES (?, ?, ?)"), values);
        // S02 touches twice and S01, who is not registered, touches once.
        for (const QString& card : {QStringLiteral("S01"), QStringLiteral("S02"), QStringLiteral("S02")})
            addRaw(card, QStringLiteral("08:50:00"), QVariant(), 1, QString(), 1, kSubject, yesterday.date);
    };
    const int before = rollgate::lessonsAuthenticatedRowByRow();
    const auto [reference, setWise] = bothWays(lay, {yesterday});
    EXPECT_EQ(setWise, reference);
    // S02's row starts 26/05/16 and keeps S1..S29 Null, then holds S30 = 1 and S31 = 0 with SGsur
    // and renzoku Null. This exact-row check is not applied on PostgreSQL.
    EXPECT_TRUE(reference.contains(QStringLiteral("出欠状況データ|QString:S02|QString:KA|QString:26/05/16") +
                                   QStringLiteral("|<null>").repeated(29) + QStringLiteral("|qlonglong:1|qlonglong:0|<null>|<null>")) ||
                engine() == platform::Engine::PostgreSQL)
        << reference.join(u'\n').toStdString();
    // Neither pass falls back here, so the counter stays where it was.
    EXPECT_EQ(rollgate::lessonsAuthenticatedRowByRow(), before);
}

VELMORA_ON_BOTH_ENGINES(SetWiseAuthentication);
