/*
 * Tests common::RecordTouch and common::RecordTouches, which turn card touches into one 出席データ row
 * per card, date, period and subject. That row holds the entry time, the exit time and a
 * judgement. The fixture opens period 1 from 09:00:00 to 09:50:00; touch() records on 26/06/15,
 * and row() reads the raw columns of one key. Tests cover the outcome of touch sequences and modes
 * and the rejection of bad input before any write. They also cover the caller's transaction, the
 * batch call giving the same table as single calls, and reading the same file twice.
 * TouchRecordingAgainstStoredRows first inserts rows as other writers would.
 */
#include "TestDatabases.h"
#include "common/TouchRecording.h"
#include "platform/Database.h"
#include <algorithm>
#include <random>
#include <set>
#include <vector>

using common::TouchMode;

namespace {

// Mode defaults to a reader touch, so most cases list only a time.
struct Touch {
    const char* time;
    TouchMode mode = TouchMode::ReaderTouch;
};

// codeTextNull keeps a NULL ShanteiN apart from the empty text that a present row stores.
struct RawRow {
    QString stime, etime;
    QVariant code;
    QString codeText;
    bool codeTextNull = false;
};

} // namespace

class TouchRecording : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // 09:40:00 is before this end, which is why an exit at 09:40 counts as leaving early (code
        // 3) in the cases below.
        ctx.periods.start[1] = QTime(9, 0, 0);
        ctx.periods.end[1] = QTime(9, 50, 0);
    }

    void touch(const QString& card, const Touch& t, int period = 1, const QString& subject = QStringLiteral("K01"))
    {
        common::RecordTouch(ctx, card, QStringLiteral("26/06/15"), QString::fromUtf8(t.time), t.mode, period, subject);
    }

    // On a missing row it records a failure but returns an empty RawRow, so the remaining checks
    // still run and report.
    RawRow row(const QString& card, int period = 1, const QString& subject = QStringLiteral("K01"))
    {
        QSqlQuery q = sql(ctx.attendance,
                          QStringLiteral("SELECT Stime, Etime, Shantei, ShanteiN FROM 出席データ"
                                         " WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                          {card, QStringLiteral("26/06/15"), period, subject});
        RawRow r;
        if (!q.next()) {
            ADD_FAILURE() << "no row for " << card.toStdString();
            return r;
        }
        r.stime = platform::fieldText(q, QStringLiteral("Stime"));
        r.etime = platform::fieldText(q, QStringLiteral("Etime"));
        r.code = platform::field(q, QStringLiteral("Shantei"));
        r.codeText = platform::fieldText(q, QStringLiteral("ShanteiN"));
        r.codeTextNull = platform::field(q, QStringLiteral("ShanteiN")).isNull();
        return r;
    }

    int rows() { return count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")); }
};

// Every sequence runs on its own card in one database; the period starts at 09:00:00.
TEST_P(TouchRecording, TouchSequencesAndModesGiveTheirTimesAndJudgement)
{
    constexpr auto M1 = TouchMode::EntryTime, M2 = TouchMode::ExitTime;
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        int period;
        const char* stime;
        const char* etime;
        int code; // -1: no judgement
        const char* codeText;
    };
    // Before the start, the later touch is the entry, whatever the order: 08:50 and 08:58 give
    // 08:58 either way. A later reader touch after the start replaces the exit, while one before
    // the start clears it. A typed entry replaces both times, and a typed exit keeps the later
    // exit. Period 0 stores times but no judgement.
    const std::vector<Case> cases = {
        {"on time", {{"08:50:00"}}, 1, "08:50:00", "", 1, ""},
        {"exactly at the start", {{"09:00:00"}}, 1, "09:00:00", "", 1, ""},
        {"two before, in order", {{"08:50:00"}, {"08:58:00"}}, 1, "08:58:00", "", 1, ""},
        {"two before, reversed", {{"08:58:00"}, {"08:50:00"}}, 1, "08:58:00", "", 1, ""},
        {"late", {{"09:05:00"}}, 1, "09:05:00", "", 2, "遅刻"},
        {"on time then out", {{"08:55:00"}, {"09:40:00"}}, 1, "08:55:00", "09:40:00", 3, "早退"},
        {"late then out", {{"09:05:00"}, {"09:40:00"}}, 1, "09:05:00", "09:40:00", 4, "遅刻,早退"},
        {"reader touch replaces a later exit", {{"08:55:00"}, {"09:40:00"}, {"09:20:00"}}, 1, "08:55:00",
         "09:20:00", 3, "早退"},
        {"touch before the start clears the exit", {{"08:55:00"}, {"09:40:00"}, {"08:58:00"}}, 1, "08:58:00",
         "", 1, ""},
        {"earlier touch after a late entry", {{"09:05:00"}, {"08:55:00"}}, 1, "09:05:00", "", 2, "遅刻"},
        {"entry time typed: both times replaced", {{"08:50:00"}, {"09:40:00"}, {"09:10:00", M1}}, 1,
         "09:10:00", "", 2, "遅刻"},
        {"exit time typed", {{"08:50:00"}, {"09:40:00", M2}}, 1, "08:50:00", "09:40:00", 3, "早退"},
        {"earlier exit time typed keeps the exit", {{"08:50:00"}, {"09:40:00"}, {"09:20:00", M2}}, 1,
         "08:50:00", "09:40:00", 3, "早退"},
        {"exit time typed without a row", {{"09:20:00", M2}}, 1, "09:20:00", "", 2, "遅刻"},
        {"entry time typed without a row", {{"08:40:00", M1}}, 1, "08:40:00", "", 1, ""},
        {"outside every period", {{"17:00:00"}, {"16:30:00"}, {"17:10:00"}}, 0, "16:30:00", "17:10:00", -1, ""},
        {"short time texts are stored in full", {{"8:55"}, {"9:40:00"}}, 1, "08:55:00", "09:40:00", 3, "早退"},
    };

    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        // Each case gets its own card, C00, C01 and so on, so no case can reach another's row.
        const QString card = QStringLiteral("C%1").arg(i, 2, 10, QLatin1Char('0'));
        for (const Touch& t : c.touches)
            ASSERT_NO_THROW(touch(card, t, c.period)) << c.name;
        const RawRow r = row(card, c.period);
        EXPECT_EQ(r.stime, QString::fromUtf8(c.stime)) << c.name;
        EXPECT_EQ(r.etime, QString::fromUtf8(c.etime)) << c.name;
        if (c.code < 0) {
            EXPECT_TRUE(r.code.isNull()) << c.name;
            EXPECT_TRUE(r.codeTextNull) << c.name;
        } else {
            EXPECT_EQ(r.code.toInt(), c.code) << c.name;
            EXPECT_FALSE(r.codeTextNull) << c.name; // present is the empty text, not a missing one
            EXPECT_EQ(r.codeText, QString::fromUtf8(c.codeText)) << c.name;
        }
        // RecordTouch leaves ctx.currentPeriod at the period it recorded, here the same for all
        // touches of a case.
        EXPECT_EQ(ctx.currentPeriod, c.period) << c.name;
    }
    // The look-up keeps one row per card and lesson however many touches came in.
    EXPECT_EQ(rows(), int(cases.size()));
}

TEST_P(TouchRecording, KeyRowsAreKeptApartBySubjectAndPeriodAndStoredInTheShortForms)
{
    // Same card and period under K01, K02 and no subject give separate rows. K02 at 09:10:00 is
    // late (2) while K01 at 08:50:00 is present (1).
    touch(QStringLiteral("S1"), {"08:50:00"}, 1, QStringLiteral("K01"));
    touch(QStringLiteral("S1"), {"09:10:00"}, 1, QStringLiteral("K02"));
    touch(QStringLiteral("S1"), {"09:20:00"}, 1, QString()); // a line without a subject
    touch(QStringLiteral("S1"), {"09:30:00"}, 1, QString());
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(row(QStringLiteral("S1"), 1, QStringLiteral("K01")).code.toInt(), 1);
    EXPECT_EQ(row(QStringLiteral("S1"), 1, QStringLiteral("K02")).code.toInt(), 2);
    // The empty subject is part of the key as the empty text, so the second touch found the first row.
    EXPECT_EQ(row(QStringLiteral("S1"), 1, QString("")).etime, QStringLiteral("09:30:00"));

    // Any accepted date form lands on the "yy/mm/dd" key.
    common::RecordTouch(ctx, QStringLiteral("S2"), QStringLiteral("2026/6/15"), QStringLiteral("08:50:00"),
                        TouchMode::ReaderTouch, 1, QStringLiteral("K01"));
    // The first touch used "2026/6/15"; finding that row here makes code 3, and no fifth row
    // appears.
    common::RecordTouch(ctx, QStringLiteral("S2"), QStringLiteral("26/06/15"), QStringLiteral("09:40:00"),
                        TouchMode::ReaderTouch, 1, QStringLiteral("K01"));
    EXPECT_EQ(row(QStringLiteral("S2")).code.toInt(), 3);
    EXPECT_EQ(rows(), 4);
}

TEST_P(TouchRecording, InvalidInputReachesNoTableAndGivesAMessage)
{
    // Set beforehand so the final check shows a refused touch leaves the current period as it was.
    ctx.currentPeriod = 4;
    struct Case { const char* date; const char* time; int period; };
    // Bad forms, 26/13/01, 26/02/30, hour 25, an empty date or time, and periods 7 and -1 must all
    // be refused. Period 0 is accepted elsewhere.
    const Case cases[] = {
        {"abcdefgh", "08:50:00", 1}, {"26/13/01", "08:50:00", 1}, {"26/02/30", "08:50:00", 1},
        {"", "08:50:00", 1},         {"26/06/15", "25:00:00", 1}, {"26/06/15", "abc", 1},
        {"26/06/15", "", 1},         {"26/06/15", "08:50:00", 7}, {"26/06/15", "08:50:00", -1},
    };
    for (const Case& c : cases) {
        try {
            common::RecordTouch(ctx, QStringLiteral("S1"), QString::fromUtf8(c.date), QString::fromUtf8(c.time),
                                TouchMode::ReaderTouch, c.period, QStringLiteral("K01"));
            ADD_FAILURE() << "accepted " << c.date << " " << c.time << " " << c.period;
        } catch (const platform::Failure& failure) {
            EXPECT_FALSE(failure.message().isEmpty());
        }
    }
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(ctx.currentPeriod, 4);
}

// A card number or subject that no raw row can hold (PostgreSQL refuses a NUL outright and a long key in
// its index) is refused with the system's own words before the database is asked, one touch or many.
TEST_P(TouchRecording, AKeyNoRowCanHoldIsRefusedBeforeTheDatabaseIsAsked)
{
    const QString nul(QChar(u'\0'));
    const QString cardMessage = QStringLiteral("カード番号が正しくありません");
    const QString subjectMessage = QStringLiteral("科目コードが正しくありません");
    struct Case {
        const char* name;
        QString card;
        QString subject;
        QString message;
    };
    const std::vector<Case> cases = {
        {"NUL in the card", QStringLiteral("10") + nul + QStringLiteral("8"), QStringLiteral("K01"), cardMessage},
        {"long card", QString(300'000, u'9'), QStringLiteral("K01"), cardMessage},
        {"control character in the card", QStringLiteral("10\x01""6"), QStringLiteral("K01"), cardMessage},
        {"NUL in the subject", QStringLiteral("S1"), QStringLiteral("K") + nul, subjectMessage},
        {"long subject", QStringLiteral("S1"), QString(256, u'K'), subjectMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the batch the bad touch comes after a valid one, so the zero row count below shows
        // the whole batch was refused.
        for (const bool many : {false, true}) {
            try {
                if (many)
                    common::RecordTouches(ctx, {{QStringLiteral("S9"), QStringLiteral("26/06/15"), QStringLiteral("08:50:00"),
                                                 TouchMode::ReaderTouch, 1, QStringLiteral("K01")},
                                                {c.card, QStringLiteral("26/06/15"), QStringLiteral("08:50:00"),
                                                 TouchMode::ReaderTouch, 1, c.subject}});
                else
                    common::RecordTouch(ctx, c.card, QStringLiteral("26/06/15"), QStringLiteral("08:50:00"),
                                        TouchMode::ReaderTouch, 1, c.subject);
                ADD_FAILURE() << "accepted";
            } catch (const platform::Failure& failure) {
                EXPECT_EQ(failure.message(), c.message);
            }
        }
    }
    EXPECT_EQ(rows(), 0);
    // The longest key a row holds is still a key.
    common::RecordTouch(ctx, QString(255, u'9'), QStringLiteral("26/06/15"), QStringLiteral("08:50:00"),
                        TouchMode::ReaderTouch, 1, QString(255, u'K'));
    EXPECT_EQ(rows(), 1);
}

TEST_P(TouchRecording, RecordsInTheCallersTransactionAndAfterTheConnectionWasReopened)
{
    {
        platform::SqlTransaction transaction(ctx.attendance);
        touch(QStringLiteral("S1"), {"08:50:00"});
        // no commit: the caller's failure takes the touch back
    }
    EXPECT_EQ(rows(), 0);
    {
        platform::SqlTransaction transaction(ctx.attendance);
        touch(QStringLiteral("S1"), {"08:50:00"});
        touch(QStringLiteral("S1"), {"09:40:00"});
        transaction.commit();
    }
    EXPECT_EQ(row(QStringLiteral("S1")).code.toInt(), 3);

    // Statements prepared on the earlier session must not be reused on the new one.
    const QString connection = ctx.attendance.connectionName();
    // The context drops its handle before the connection is closed, and is then reopened under the
    // same name.
    ctx.attendance = QSqlDatabase();
    platform::closeDatabase(connection);
    ctx.attendance = platform::openDatabase(ctx.attendanceConnectionString, connection);
    // A typed entry of 09:05:00 replaces the times of the committed row, giving late (2) on the
    // new session.
    touch(QStringLiteral("S1"), {"09:05:00", TouchMode::EntryTime});
    EXPECT_EQ(row(QStringLiteral("S1")).code.toInt(), 2);
}

// The intake records a whole file at once: the rows must be exactly those of one RecordTouch per touch,
// also for rows that already exist (an earlier file) and for more new rows than one insert statement takes.
TEST_P(TouchRecording, ManyTouchesAtOnceGiveTheSameRowsAsOneByOne)
{
    std::vector<common::Touch> touches;
    // Every third card (0, 3, …) enters late at 09:10:00, every fourth adds a 09:40:00 exit, and
    // every fifth adds 8:58 in the long date form. C999 adds one period-0 row, so 131 rows result.
    for (int card = 0; card < 130; ++card) {
        const QString no = QStringLiteral("C%1").arg(card, 3, 10, QLatin1Char('0'));
        touches.push_back({no, "26/06/15", card % 3 ? "08:55:00" : "09:10:00", TouchMode::ReaderTouch, 1, "K01"});
        if (card % 4 == 0)
            touches.push_back({no, "26/06/15", "09:40:00", TouchMode::ReaderTouch, 1, "K01"});
        if (card % 5 == 0)
            touches.push_back({no, "2026/6/15", "8:58", TouchMode::ReaderTouch, 1, "K01"});
    }
    touches.push_back({"C999", "26/06/15", "12:00:00", TouchMode::ReaderTouch, 0, ""});
    touches.push_back({"C999", "26/06/15", "11:00:00", TouchMode::ReaderTouch, 0, ""});

    // Ordered and with NULL shown as <null>, so a NULL and an empty text compare as different.
    auto dump = [&] {
        QStringList out;
        QSqlQuery q = sql(ctx.attendance, "SELECT Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN"
                                          " FROM 出席データ ORDER BY Sgno, Sjigen");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cells.join('|');
        }
        return out;
    };
    auto recordHalfThenRest = [&](bool together) {
        sql(ctx.attendance, "DELETE FROM 出席データ");
        // Splitting mid-list makes some cards' later touches reach rows committed by the first
        // part.
        const auto middle = touches.begin() + static_cast<long>(touches.size() / 2);
        const std::vector<common::Touch> first(touches.begin(), middle), rest(middle, touches.end());
        for (const auto* part : {&first, &rest}) {
            platform::SqlTransaction transaction(ctx.attendance);
            if (together)
                common::RecordTouches(ctx, *part);
            else
                for (const common::Touch& t : *part)
                    common::RecordTouch(ctx, t.cardNo, t.date, t.time, t.mode, t.period, t.subject);
            transaction.commit();
        }
        return dump();
    };
    const QStringList oneByOne = recordHalfThenRest(false);
    ASSERT_EQ(oneByOne.size(), 131);
    const QStringList together = recordHalfThenRest(true);
    ASSERT_EQ(together.size(), oneByOne.size());
    for (int i = 0; i < together.size(); ++i)
        EXPECT_EQ(together[i].toStdString(), oneByOne[i].toStdString());

    // A bad touch anywhere stops the whole batch before anything is written.
    sql(ctx.attendance, "DELETE FROM 出席データ");
    std::vector<common::Touch> bad = touches;
    // The bad date is last and no transaction is open, so zero rows shows that validation covered
    // the whole batch before any write.
    bad.push_back({"C998", "26/02/30", "09:00:00", TouchMode::ReaderTouch, 1, "K01"});
    EXPECT_THROW(common::RecordTouches(ctx, bad), platform::Failure);
    EXPECT_EQ(rows(), 0);
}

// Rows of other writers (a reverted lesson, manual entry, migrated data) that the recording itself never
// makes: NULL in a key column, an empty subject, times in the short form, judgements of their own.
class TouchRecordingAgainstStoredRows : public TouchRecording {
protected:
    // Typed nulls, so the bound NULL carries a text or an integer type.
    QVariant nullText() { return QVariant(QMetaType::fromType<QString>()); }
    QVariant nullNumber() { return QVariant(QMetaType::fromType<int>()); }

    // Every raw row, NULL told from the empty text, in a fixed order.
    QStringList table()
    {
        QStringList out;
        // No ORDER BY here; the list is sorted below so equal tables compare equal.
        QSqlQuery q = sql(ctx.attendance, "SELECT Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN"
                                          " FROM 出席データ");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < 8; ++i)
                cells << (q.value(i).isNull() ? QStringLiteral("<null>") : q.value(i).toString());
            out << cells.join('|');
        }
        out.sort();
        return out;
    }

    void store(const QVariantList& row)
    {
        sql(ctx.attendance, "INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN)"
                            " VALUES (?, ?, ?, ?, ?, ?, ?, ?)", row);
    }

    void recordOneByOne(const std::vector<common::Touch>& touches)
    {
        platform::SqlTransaction transaction(ctx.attendance);
        for (const common::Touch& t : touches)
            common::RecordTouch(ctx, t.cardNo, t.date, t.time, t.mode, t.period, t.subject);
        transaction.commit();
    }

    void recordAtOnce(const std::vector<common::Touch>& touches)
    {
        platform::SqlTransaction transaction(ctx.attendance);
        common::RecordTouches(ctx, touches);
        transaction.commit();
    }

    // A time near a period start, from a small pool so that equal times come up often.
    QString someTime(std::mt19937& random)
    {
        // Minutes around a period start; a small pool makes equal times, and so re-read touches,
        // likely.
        static const int offsets[] = {-10, -1, 0, 1, 5, 30};
        const int period = 1 + int(random() % common::kPeriodsPerDay);
        const QTime t = ctx.periods.start[period].addSecs(60 * offsets[random() % 6]);
        return t.toString(QStringLiteral("HH:mm:ss"));
    }
};

TEST_P(TouchRecordingAgainstStoredRows, RandomTouchesGiveTheSameTableOneByOneAndAtOnce)
{
    // Fixed seed, so a failing round can be reproduced.
    std::mt19937 random(20260615);
    const QStringList cards{"A1", "A2", "A3"};
    const QStringList subjects{"", "K01", "K02"};
    const QStringList dates{"26/06/15", "26/06/16"};
    auto pick = [&random](const QStringList& list) { return list[int(random() % list.size())]; };

    for (int round = 0; round < 30; ++round) {
        // The rows there before: about one key column in five is NULL; keys with a value are unique.
        std::vector<QVariantList> before;
        std::set<QString> keys;
        // Zero to seven stored rows per round, each key column NULL about one time in five.
        for (int n = int(random() % 8); n > 0; --n) {
            const QVariant card = random() % 5 ? QVariant(pick(cards)) : nullText();
            const QString date = pick(dates);
            const QVariant period = random() % 5 ? QVariant(int(random() % 7)) : nullNumber();
            const QVariant subject = random() % 5 ? QVariant(pick(subjects)) : nullText();
            const QString key = card.toString() + '|' + date + '|' + period.toString() + '|' + subject.toString();
            // Only keys with no NULL are kept unique; a duplicate of such a key is skipped.
            if (!card.isNull() && !period.isNull() && !subject.isNull() && !keys.insert(key).second)
                continue;
            auto someStoredTime = [&]() -> QVariant {
                switch (random() % 4) {
                case 0: return nullText();
                case 1: return QString("");
                // Drops the leading digit, storing the short form such as 8:50:00.
                case 2: return someTime(random).mid(1); // "8:50:00" from "08:50:00" kind of writers
                default: return someTime(random);
                }
            };
            // -1 to 4; -1 stores NULL code and NULL text, as rows without a judgement have.
            const int code = int(random() % 6) - 1;
            before.push_back({card, date, period, subject, someStoredTime(), someStoredTime(),
                              code < 0 ? nullNumber() : QVariant(code),
                              code < 0 ? nullText() : QVariant(common::judgementText(code))});
        }
        std::vector<common::Touch> touches;
        for (int n = 1 + int(random() % 25); n > 0; --n) {
            const int m = int(random() % 10);
            // One touch in ten is a typed entry and one in ten a typed exit; the rest are reader
            // touches.
            const TouchMode mode = m == 0 ? TouchMode::EntryTime : m == 1 ? TouchMode::ExitTime : TouchMode::ReaderTouch;
            // Period 0 to 6, so touches outside every period are mixed in.
            touches.push_back({pick(cards), pick(dates), someTime(random), mode, int(random() % 7), pick(subjects)});
        }

        sql(ctx.attendance, "DELETE FROM 出席データ");
        for (const QVariantList& row : before)
            store(row);
        recordOneByOne(touches);
        const QStringList oneByOne = table();

        sql(ctx.attendance, "DELETE FROM 出席データ");
        // The same stored rows again, so the only difference between the two tables is how the
        // touches were recorded.
        for (const QVariantList& row : before)
            store(row);
        recordAtOnce(touches);
        ASSERT_EQ(table(), oneByOne) << "round " << round;
    }
}

// A touch without a subject beside a stored row whose subject is NULL: the look-up does not find that row,
// so the touch gets a row of its own, and nothing is lost.
TEST_P(TouchRecordingAgainstStoredRows, ATouchIsNeverTakenByARowWithANullKey)
{
    for (const bool atOnce : {false, true}) {
        sql(ctx.attendance, "DELETE FROM 出席データ");
        // One row has a NULL subject and the next a NULL period; neither matches the key S1,
        // 26/06/15, 1, empty subject.
        store({"S1", "26/06/15", 1, nullText(), "08:50:00", nullText(), 1, ""});
        store({"S1", "26/06/15", nullNumber(), "", "08:51:00", nullText(), 1, ""});
        const std::vector<common::Touch> touches{{"S1", "26/06/15", "09:05:00", TouchMode::ReaderTouch, 1, ""}};
        atOnce ? recordAtOnce(touches) : recordOneByOne(touches);
        EXPECT_EQ(row(QStringLiteral("S1"), 1, QString("")).stime, QStringLiteral("09:05:00")) << atOnce;
        // Two stored rows plus the new one; neither stored row was changed into the touch's row.
        EXPECT_EQ(rows(), 3) << atOnce;
    }
}

// Reading the same touches again is harmless: a touch at the stored entry time, or one that leaves both
// times as they are, is the touch already recorded.
TEST_P(TouchRecording, TheSameTouchReadAgainChangesNothing)
{
    struct Case {
        const char* name;
        std::vector<Touch> touches;
        const char* stime;
        const char* etime;
        int code;
    };
    // A reader touch equal to the stored entry changes nothing. A new earlier touch (08:50) keeps
    // the later pre-start entry 08:55 but still clears the exit. A typed entry at 08:55 clears the
    // exit as well.
    const std::vector<Case> cases = {
        {"late single touch read again", {{"09:05:00"}, {"09:05:00"}}, "09:05:00", "", 2},
        {"entry and exit read again in order", {{"08:55:00"}, {"09:40:00"}, {"08:55:00"}, {"09:40:00"}},
         "08:55:00", "09:40:00", 3},
        {"the entry read again keeps the exit", {{"09:05:00"}, {"09:40:00"}, {"09:05:00"}}, "09:05:00", "09:40:00", 4},
        {"a new earlier touch still clears the exit", {{"08:55:00"}, {"09:40:00"}, {"08:50:00"}}, "08:55:00", "", 1},
        {"typed entry time is no reader touch", {{"08:55:00"}, {"09:40:00"}, {"08:55:00", TouchMode::EntryTime}},
         "08:55:00", "", 1},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QString card = QStringLiteral("R%1").arg(i);
        for (const Touch& t : c.touches)
            touch(card, t);
        const RawRow r = row(card);
        EXPECT_EQ(r.stime, QString::fromUtf8(c.stime)) << c.name;
        EXPECT_EQ(r.etime, QString::fromUtf8(c.etime)) << c.name;
        EXPECT_EQ(r.code.toInt(), c.code) << c.name;
    }

    // A judgement that re-judging gave the row stays when its touches are read again.
    touch(QStringLiteral("J1"), {"09:05:00"});
    touch(QStringLiteral("J1"), {"09:40:00"});
    // The touches gave code 4 (late then out); the 2 set here stands for a re-judging.
    sql(ctx.attendance, "UPDATE 出席データ SET Shantei = 2, ShanteiN = '遅刻' WHERE Sgno = 'J1'");
    touch(QStringLiteral("J1"), {"09:05:00"});
    touch(QStringLiteral("J1"), {"09:40:00"});
    EXPECT_EQ(row(QStringLiteral("J1")).code.toInt(), 2);
}

// Reader files list their touches in time order. Read a second time, whole, such a file leaves every row as
// the first reading left it, also over rows that were there before.
TEST_P(TouchRecordingAgainstStoredRows, AFileReadTwiceLeavesTheTableAsTheFirstReadingDid)
{
    std::mt19937 random(615);
    const QStringList cards{"A1", "A2"};
    const QStringList subjects{"", "K01"};
    auto pick = [&random](const QStringList& list) { return list[int(random() % list.size())]; };
    for (int round = 0; round < 30; ++round) {
        sql(ctx.attendance, "DELETE FROM 出席データ");
        // Zero to two stored rows, periods 1 or 2, each present with no exit.
        for (int n = int(random() % 3); n > 0; --n)
            store({pick(cards), "26/06/15", 1 + int(random() % 2), pick(subjects), someTime(random), nullText(), 1, ""});
        std::vector<common::Touch> file;
        for (int n = 1 + int(random() % 12); n > 0; --n)
            file.push_back({pick(cards), "26/06/15", someTime(random), TouchMode::ReaderTouch,
                            int(random() % 3), pick(subjects)});
        // Fixed-width HH:mm:ss texts sort as times, so this gives the time order a reader file
        // has.
        std::stable_sort(file.begin(), file.end(),
                         [](const common::Touch& a, const common::Touch& b) { return a.time < b.time; });
        // Odd rounds use the batch call and even rounds single calls, so both paths are reread.
        const bool atOnce = round % 2;
        atOnce ? recordAtOnce(file) : recordOneByOne(file);
        const QStringList once = table();
        atOnce ? recordAtOnce(file) : recordOneByOne(file);
        ASSERT_EQ(table(), once) << "round " << round;
    }
}

VELMORA_ON_BOTH_ENGINES(TouchRecording);
VELMORA_ON_BOTH_ENGINES(TouchRecordingAgainstStoredRows);

// A file of a busy day: more lessons than one read takes and more new rows than one insert statement takes,
// beside rows an earlier file stored. Both halves must give the one-by-one table.
TEST_P(TouchRecordingAgainstStoredRows, ABusyDayOverManyLessonsGivesTheSameTableOneByOneAndAtOnce)
{
    std::vector<common::Touch> earlier, later;
    for (int day = 15; day <= 17; ++day) {
        const QString date = QStringLiteral("26/06/%1").arg(day);
        for (int period = 1; period <= common::kPeriodsPerDay; ++period) {
            const QTime start = ctx.periods.start[period];
            for (int subject = 0; subject < 4; ++subject) {
                for (int card = 0; card < 3; ++card) {
                    const QString no = QStringLiteral("C%1%2").arg(subject).arg(card);
                    const QString sub = QStringLiteral("K%1").arg(subject);
                    // Card 0 enters two minutes late, cards 1 and 2 before the start. Card 2's
                    // entry goes into the earlier file, so its exit in the later one reaches a
                    // stored row.
                    const QString entry = start.addSecs(card == 0 ? 120 : -60 * (card + 1)).toString("HH:mm:ss");
                    (card == 2 ? earlier : later).push_back({no, date, entry, TouchMode::ReaderTouch, period, sub});
                    later.push_back({no, date, start.addSecs(1800).toString("HH:mm:ss"), TouchMode::ReaderTouch,
                                     period, sub});
                }
            }
        }
    }
    // Each lesson adds five touches to later, 3 × 6 × 4 × 5 = 360 in all.
    ASSERT_GT(later.size(), 300u);
    sql(ctx.attendance, "DELETE FROM 出席データ");
    recordOneByOne(earlier);
    recordOneByOne(later);
    const QStringList oneByOne = table();
    // One row per card and lesson: 3 days × 6 periods × 4 subjects × 3 cards.
    ASSERT_EQ(oneByOne.size(), 3 * 6 * 4 * 3);

    sql(ctx.attendance, "DELETE FROM 出席データ");
    recordAtOnce(earlier);
    recordAtOnce(later);
    EXPECT_EQ(table(), oneByOne);
}
