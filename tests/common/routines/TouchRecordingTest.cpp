#include "TestDatabases.h"
#include "common/TouchRecording.h"
#include "platform/Database.h"
#include <vector>

using common::TouchMode;

namespace {

struct Touch {
    const char* time;
    TouchMode mode = TouchMode::ReaderTouch;
};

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
        ctx.periods.start[1] = QTime(9, 0, 0);
        ctx.periods.end[1] = QTime(9, 50, 0);
    }

    void touch(const QString& card, const Touch& t, int period = 1, const QString& subject = QStringLiteral("K01"))
    {
        common::RecordTouch(ctx, card, QStringLiteral("26/06/15"), QString::fromUtf8(t.time), t.mode, period, subject);
    }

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
        EXPECT_EQ(ctx.currentPeriod, c.period) << c.name;
    }
    // The look-up keeps one row per card and lesson however many touches came in.
    EXPECT_EQ(rows(), int(cases.size()));
}

TEST_P(TouchRecording, KeyRowsAreKeptApartBySubjectAndPeriodAndStoredInTheShortForms)
{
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
    common::RecordTouch(ctx, QStringLiteral("S2"), QStringLiteral("26/06/15"), QStringLiteral("09:40:00"),
                        TouchMode::ReaderTouch, 1, QStringLiteral("K01"));
    EXPECT_EQ(row(QStringLiteral("S2")).code.toInt(), 3);
    EXPECT_EQ(rows(), 4);
}

TEST_P(TouchRecording, InvalidInputReachesNoTableAndGivesAMessage)
{
    ctx.currentPeriod = 4;
    struct Case { const char* date; const char* time; int period; };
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
    ctx.attendance = QSqlDatabase();
    platform::closeDatabase(connection);
    ctx.attendance = platform::openDatabase(ctx.attendanceConnectionString, connection);
    touch(QStringLiteral("S1"), {"09:05:00", TouchMode::EntryTime});
    EXPECT_EQ(row(QStringLiteral("S1")).code.toInt(), 2);
}

// The intake records a whole file at once: the rows must be exactly those of one RecordTouch per touch,
// also for rows that already exist (an earlier file) and for more new rows than one insert statement takes.
TEST_P(TouchRecording, ManyTouchesAtOnceGiveTheSameRowsAsOneByOne)
{
    std::vector<common::Touch> touches;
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
    bad.push_back({"C998", "26/02/30", "09:00:00", TouchMode::ReaderTouch, 1, "K01"});
    EXPECT_THROW(common::RecordTouches(ctx, bad), platform::Failure);
    EXPECT_EQ(rows(), 0);
}

VELMORA_ON_BOTH_ENGINES(TouchRecording);
