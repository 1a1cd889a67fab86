#include "AuthFixture.h"
#include "routines/LessonAuthentication.h"

using platform::Answer;
using rollgate::AuthenticateLesson;
using rollgate::AuthenticationOutcome;
using rollgate::LessonKey;

namespace {
const QString kDone = QStringLiteral("認証完了");
const QString kAlready = QStringLiteral("認証データがあります。日付・時限・科目を確認してください。");
const QString kSubjectFirst = QStringLiteral("科目を先に入力してください ");
const QString kRolledBack = QStringLiteral("認証できませんでした。データは認証前のままです。");
} // namespace

class LessonAuthentication : public AuthTest {
protected:
    AuthenticationOutcome run(const LessonKey& source, const LessonKey& target)
    {
        return AuthenticateLesson(ctx, source, target, progress);
    }
    AuthenticationOutcome run() { return run(lesson(), lesson()); }

    QStringList column(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery query = sql(db, statement, values);
        QStringList out;
        while (query.isActive() && query.next())
            out << (query.value(0).isNull() ? QStringLiteral("<null>") : query.value(0).toString());
        return out;
    }
    // A column of the authenticated row of the card in the lesson.
    QVariant stored(const QString& card, const QString& columnName, int period = 1, const QString& subject = kSubject)
    {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 出席認証データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? "
                                    "AND Skamoku = ?")
                         .arg(columnName),
                     {card, kDate, period, subject});
    }
    QVariant windowCell(const QString& card, const QString& kamoku, const QString& columnName = QStringLiteral("S31"))
    {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(columnName),
                     {card, kamoku});
    }
    QVariant tally(const QString& card, const QString& columnName)
    {
        return value(ctx.attendance,
                     QStringLiteral("SELECT %1 FROM 科目別出欠状況データ WHERE kamoku = ? AND kbn = 1 AND Gno = ?")
                         .arg(columnName),
                     {kSubject, card});
    }
    int rawRows(int period = 1, const QString& subject = kSubject)
    {
        return count(ctx.attendance,
                     QStringLiteral("SELECT COUNT(*) FROM 出席データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                     {kDate, period, subject});
    }
    // A window row of another student, so that the subject has a window start to fill absences against.
    void seedWindow(const QString& start = QStringLiteral("26/05/16"))
    {
        sql(ctx.attendance, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd) VALUES (?, ?, ?)"),
            {QStringLiteral("seed"), kSubject, start});
    }

    RecordingProgress progress;
};

// With every attendee counted as registered, a teacher by grade among the rows stops only his own
// registration; an unknown card is added to the student master and registered.
TEST_P(LessonAuthentication, RegistersEveryCardHolderButTeachersAndAddsUnknownCards)
{
    setRegistrationSwitch(1);
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addStudent(QStringLiteral("9001"), QStringLiteral("先生"), QStringLiteral("99"));
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    addRaw(QStringLiteral("9001"), QStringLiteral("08:40:00"), {}, 1, QString(""));
    addRaw(QStringLiteral("1003"), QStringLiteral("08:55:00"), {}, 2, QStringLiteral("遅刻"));
    addRaw(QStringLiteral("99999001"), QStringLiteral("08:30:00"), {}, 1, QString(""));

    EXPECT_EQ(run(), AuthenticationOutcome::Completed);
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_TRUE(progress.begun);
    EXPECT_EQ(progress.steps, (std::vector<int>{3, 10, 50, 0}));

    QStringList registered =
        column(ctx.attendance, QStringLiteral("SELECT Gno FROM 履修データ WHERE Kamoku = ?"), {kSubject});
    registered.sort();
    EXPECT_EQ(registered, (QStringList{"1001", "1003", "99999001"}));
    EXPECT_EQ(value(ctx.master, QStringLiteral("SELECT gname FROM 学生マスター WHERE Gno = ?"), {"1003"}).toString(),
              "1003");
    EXPECT_EQ(value(ctx.master, QStringLiteral("SELECT gname FROM 学生マスター WHERE Gno = ?"), {"99999001"}).toString(),
              "99999001");

    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 4);
    EXPECT_EQ(stored("1003", "Shantei").toInt(), 2);
    EXPECT_EQ(stored("1003", "ShanteiN").toString(), "遅刻");
    EXPECT_EQ(stored("1003", "Stime").toString(), "08:55:00");
    EXPECT_TRUE(stored("1003", "Etime").isNull());
    EXPECT_EQ(rawRows(), 0);

    // Students, the teacher by grade included, reach the statistics; the teacher's card does not, and as
    // a registered card without a day cell it is counted absent.
    EXPECT_EQ(tally("1001", "shuseki1").toString(), "1");
    EXPECT_EQ(tally("9001", "shuseki1").toString(), "1");
    EXPECT_EQ(tally("1003", "shuseki1").toString(), "2");
    EXPECT_EQ(tally("99999001", "shuseki1").toString(), "");
    EXPECT_EQ(tally("99999001", "jcnt").toInt(), 1);
    EXPECT_EQ(tally("99999001", "scnt").toInt(), 0);
    EXPECT_EQ(windowCell("1001", kSubject).toInt(), 1);
    EXPECT_EQ(windowCell("99999001", kSubject).toString(), "0");
    EXPECT_EQ(windowCell("99999001", "99990").toInt(), 1);
    EXPECT_EQ(windowCell("99999001", "99995").toString(), "0");
    EXPECT_EQ(windowCell("99999001", "99995", "renzoku").toInt(), 31);
}

TEST_P(LessonAuthentication, WithoutTheSwitchNothingIsRegisteredButUnknownCardsAreAdded)
{
    setRegistrationSwitch(0);
    addRaw(QStringLiteral("1003"), QStringLiteral("08:45:00"), {}, 1, QString(""));

    EXPECT_EQ(run(), AuthenticationOutcome::Completed);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ")), 0);
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 学生マスター WHERE Gno = '1003'")), 1);
}

// A refused subject or a missing settings row stops before anything is written.
TEST_P(LessonAuthentication, RefusedChecksChangeNothing)
{
    struct Case {
        QString subject;
        bool dropSettings;
        AuthenticationOutcome outcome;
        QString message;
    };
    const Case cases[] = {
        {QStringLiteral("0"), false, AuthenticationOutcome::SubjectMissing, kSubjectFirst},
        {QString(), false, AuthenticationOutcome::SubjectMissing, kSubjectFirst},
        {QStringLiteral("ZZ"), false, AuthenticationOutcome::SubjectUnknown, kSubjectFirst},
        {kSubject, true, AuthenticationOutcome::NoSettings, QStringLiteral("初期設定ファイルがありません")},
    };
    setRegistrationSwitch(1);
    addRaw(QStringLiteral("1003"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    registerFor(QStringLiteral("R1"));
    seedWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        if (c.dropSettings)
            sql(ctx.master, QStringLiteral("DELETE FROM 期"));
        const std::string before = dump();
        dialogs.messages.clear();
        progress.steps.clear();
        EXPECT_EQ(run(lesson(), lesson(1, c.subject)), c.outcome);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_TRUE(progress.steps.empty());
        EXPECT_EQ(dump(), before);
    }
}

class Reauthentication : public LessonAuthentication {
protected:
    void SetUp() override
    {
        LessonAuthentication::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setRegistrationSwitch(1);
        for (const char* card : {"2001", "2002", "2003", "2004"})
            addStudent(card, QStringLiteral("生徒"));
        addAuthenticated("2001", "08:45:00", "10:40:00", 1, QString(""));
        addAuthenticated("2002", "08:45:00", "10:40:00", 1, QString(""));
        addAuthenticated("2003", "08:45:00", "10:40:00", 1, QString(""));
        addAuthenticated("2004", "08:45:00", {}, 2, QStringLiteral("遅刻"));
        addAuthenticated("99999001", "08:45:00", {}, 1, QString(""));

        addRaw("2001", "08:48:00", QStringLiteral("10:35:00"), 3, QStringLiteral("早退"));
        addRaw("2002", "08:48:00", QStringLiteral("10:50:00"), 3, QStringLiteral("早退"));
        addRaw("2003", "08:48:00", {}, 1, QString(""));
        addRaw("2004", "08:48:00", QStringLiteral("10:20:00"), 3, QStringLiteral("早退"));
        addRaw("99999001", "08:40:00", {}, 2, QStringLiteral("遅刻"));
        addRaw("2005", "08:49:00", {}, 1, QString(""));
    }
};

// No and Cancel leave everything but the registrations and student master rows added on the way.
TEST_P(Reauthentication, NoOrCancelKeepsTheLessonAsItWas)
{
    for (Answer answer : {Answer::No, Answer::Cancel}) {
        const std::string before = dump();
        dialogs.answers = {answer};
        progress.steps.clear();
        dialogs.messages.clear();
        EXPECT_EQ(run(), AuthenticationOutcome::Declined);
        EXPECT_EQ(dialogs.questions.last(), kAlready);
        EXPECT_TRUE(dialogs.messages.isEmpty());
        EXPECT_EQ(progress.steps, std::vector<int>{3});
        EXPECT_EQ(rawRows(), 6);
        EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 学生マスター WHERE Gno IN ('2005', '99999001')")), 2);
        EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ")), 6);

        // Taking the additions away gives the data of before the click.
        sql(ctx.master, QStringLiteral("DELETE FROM 学生マスター WHERE Gno IN ('2005', '99999001')"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 履修データ"));
        EXPECT_EQ(dump(), before);
    }
}

TEST_P(Reauthentication, YesMergesByTheStudentAndTeacherRules)
{
    dialogs.answers = {Answer::Yes};
    EXPECT_EQ(run(), AuthenticationOutcome::Completed);
    EXPECT_EQ(dialogs.questions, QStringList{kAlready});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No});
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    EXPECT_EQ(rawRows(), 0);
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 6);

    // Students: only a later exit time is taken; entry and judgement stay.
    EXPECT_EQ(stored("2001", "Etime").toString(), "10:40:00");
    EXPECT_EQ(stored("2002", "Etime").toString(), "10:50:00");
    EXPECT_EQ(stored("2003", "Etime").toString(), "10:40:00");
    EXPECT_EQ(stored("2004", "Etime").toString(), "10:20:00");
    EXPECT_EQ(stored("2001", "Stime").toString(), "08:45:00");
    EXPECT_EQ(stored("2001", "Shantei").toInt(), 1);
    EXPECT_EQ(stored("2001", "ShanteiN").toString(), "");
    EXPECT_EQ(stored("2004", "Shantei").toInt(), 2);
    EXPECT_TRUE(stored("2001", "Sgyo").isNull());
    // The statistics receive the raw judgement all the same.
    EXPECT_EQ(tally("2001", "shuseki1").toString(), "3");
    EXPECT_EQ(windowCell("2001", kSubject).toInt(), 3);

    // The teacher's card: earlier entry, no exit on either side, the raw judgement, Sgyo set.
    EXPECT_EQ(stored("99999001", "Stime").toString(), "08:40:00");
    EXPECT_TRUE(stored("99999001", "Etime").isNull());
    EXPECT_EQ(stored("99999001", "Shantei").toInt(), 2);
    EXPECT_EQ(stored("99999001", "ShanteiN").toString(), "遅刻");
    EXPECT_EQ(stored("99999001", "Sgyo").toString(), "99999001");

    // The new card is added as it came.
    EXPECT_EQ(stored("2005", "Stime").toString(), "08:49:00");
    EXPECT_EQ(stored("2005", "Shantei").toInt(), 1);
}

// Registered students without a row are counted absent on the lesson's day; a day that already holds a
// judgement of the subject is left alone.
TEST_P(LessonAuthentication, FillsAbsencesOfRegisteredStudentsWithoutARow)
{
    addStudent(QStringLiteral("S0"), QStringLiteral("出席者"));
    addRaw(QStringLiteral("S0"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    registerFor(QStringLiteral("S0"));
    registerFor(QStringLiteral("R1"));
    registerFor(QStringLiteral("R2"));
    registerFor(QStringLiteral("R3"));
    const QString start = QStringLiteral("26/05/16");
    // R2 was present at another subject that day; R3 already holds a judgement of this subject that day.
    sql(ctx.attendance, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, S31) VALUES (?, ?, ?, ?)"),
        {"R2", "KB", start, 1});
    sql(ctx.attendance, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, S31) VALUES (?, ?, ?, ?)"),
        {"R2", "99991", start, 1});
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, S30, S31, renzoku) VALUES (?, ?, ?, ?, ?, ?)"),
        {"R2", "99995", start, 0, 2, 0});
    sql(ctx.attendance, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, S31) VALUES (?, ?, ?, ?)"),
        {"R3", kSubject, start, 2});

    EXPECT_EQ(run(), AuthenticationOutcome::Completed);
    EXPECT_EQ(progress.steps, (std::vector<int>{3, 10, 50, 0}));

    EXPECT_EQ(windowCell("R1", kSubject).toString(), "0");
    EXPECT_EQ(windowCell("R1", kSubject, "Symd").toString(), start);
    EXPECT_EQ(windowCell("R1", "99990").toInt(), 1);
    EXPECT_EQ(windowCell("R1", "99995").toString(), "0");
    EXPECT_EQ(windowCell("R1", "99995", "renzoku").toInt(), 31);

    EXPECT_EQ(windowCell("R2", kSubject).toString(), "0");
    EXPECT_EQ(windowCell("R2", "99990").toInt(), 1);
    EXPECT_EQ(windowCell("R2", "99995").toInt(), 1);
    EXPECT_EQ(windowCell("R2", "99995", "renzoku").toInt(), 0);

    EXPECT_EQ(windowCell("R3", kSubject).toInt(), 2);
    EXPECT_FALSE(windowCell("R3", "99990").isValid());

    // The present student's own cell is not touched by the fill.
    EXPECT_EQ(windowCell("S0", kSubject).toInt(), 1);
    // Every registered student is recounted against the one listed lesson.
    for (const char* card : {"S0", "R1", "R2", "R3"}) {
        SCOPED_TRACE(card);
        EXPECT_EQ(tally(card, "jcnt").toInt(), 1);
    }
    EXPECT_EQ(tally("S0", "scnt").toInt(), 1);
    EXPECT_EQ(tally("R1", "scnt").toInt(), 0);
}

// Outside the stored window the fill is skipped but PB1 still shows 50; a subject without any window row
// never shows it. The recount runs either way.
TEST_P(LessonAuthentication, NoFillOutsideTheWindowOrWithoutWindowRows)
{
    for (bool seeded : {true, false}) {
        SCOPED_TRACE(seeded ? "window row outside" : "no window row");
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出欠状況データ"));
        if (seeded)
            seedWindow();
        const QString oldDate = QStringLiteral("26/04/01");
        addStudent(QStringLiteral("S0"), QStringLiteral("出席者"));
        addRaw(QStringLiteral("S0"), QStringLiteral("08:45:00"), {}, 1, QString(""), 1, kSubject, oldDate);
        registerFor(QStringLiteral("R1"));
        progress.steps.clear();

        const LessonKey old{oldDate, 1, kSubject};
        EXPECT_EQ(run(old, old), AuthenticationOutcome::Completed);
        EXPECT_EQ(progress.steps, seeded ? (std::vector<int>{3, 10, 50, 0}) : (std::vector<int>{3, 10, 0}));
        EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出欠状況データ WHERE gno = 'R1'")), 0);
        EXPECT_EQ(tally("R1", "jcnt").toInt(), 1);
        sql(ctx.master, QStringLiteral("DELETE FROM 学生マスター"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 出席認証データ"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 科目別出欠状況データ"));
        sql(ctx.attendance, QStringLiteral("DELETE FROM 履修データ"));
    }
}

TEST_P(LessonAuthentication, LessonWithoutRawRowsStillFillsAbsencesAndRecounts)
{
    seedWindow();
    registerFor(QStringLiteral("R1"));
    EXPECT_EQ(run(), AuthenticationOutcome::Completed);
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 0);
    EXPECT_EQ(windowCell("R1", kSubject).toString(), "0");
    EXPECT_EQ(windowCell("R1", "99990").toInt(), 1);
    EXPECT_EQ(progress.steps, (std::vector<int>{3, 10, 50, 0}));
}

// Rows listed under one period and subject are stored under the boxes' period and subject; only the
// listed lesson's raw rows go, the other lesson of the target period keeps its own.
TEST_P(LessonAuthentication, ChangedPeriodAndSubjectStoreTheListedRowsUnderTheTarget)
{
    addSubject(QStringLiteral("KB"), QStringLiteral("数学"));
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    addRaw(QStringLiteral("1002"), QStringLiteral("09:45:00"), {}, 1, QString(""), 2, kSubject);

    EXPECT_EQ(run(lesson(1, kSubject), lesson(2, QStringLiteral("KB"))), AuthenticationOutcome::Completed);
    EXPECT_EQ(stored("1001", "Stime", 2, "KB").toString(), "08:45:00");
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席認証データ")), 1);
    EXPECT_EQ(rawRows(1, kSubject), 0);
    EXPECT_EQ(rawRows(2, kSubject), 1);
    EXPECT_EQ(value(ctx.attendance,
                    QStringLiteral("SELECT shuseki1 FROM 科目別出欠状況データ WHERE kamoku = 'KB' AND kbn = 0"))
                  .toString(),
              kDate);
}

TEST_P(LessonAuthentication, RowOutsideEveryPeriodIsStoredWithoutJudgement)
{
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addRaw(QStringLiteral("1001"), QStringLiteral("17:00:00"), QStringLiteral("17:10:00"), {}, QString(""), 0);
    EXPECT_EQ(run(lesson(0), lesson(0)), AuthenticationOutcome::Completed);
    EXPECT_TRUE(stored("1001", "Shantei", 0).isNull());
    EXPECT_EQ(stored("1001", "Etime", 0).toString(), "17:10:00");
    EXPECT_EQ(rawRows(0), 0);
}

// A statement failing midway (after the raw rows are deleted, while the rows are stored, while the student
// master is written) leaves both databases exactly as they were before the click. Each case fails one
// step earlier than the one before, so the earlier cases' triggers never get their turn.
TEST_P(LessonAuthentication, FailureMidwayLeavesBothDatabasesAsBefore)
{
    struct Case {
        bool master;
        QString table, column, card;
    };
    const Case cases[] = {
        {false, QStringLiteral("出欠状況データ"), QStringLiteral("gno"), QStringLiteral("R1")}, // absentee fill
        {false, QStringLiteral("出席認証データ"), QStringLiteral("Sgno"), QStringLiteral("1002")}, // second row
        {true, QStringLiteral("学生マスター"), QStringLiteral("Gno"), QStringLiteral("U1")},     // card addition
    };
    setRegistrationSwitch(1);
    addStudent(QStringLiteral("1001"), QStringLiteral("青木"));
    addStudent(QStringLiteral("1002"), QStringLiteral("石田"));
    addRaw(QStringLiteral("1001"), QStringLiteral("08:45:00"), {}, 1, QString(""));
    addRaw(QStringLiteral("1002"), QStringLiteral("08:55:00"), {}, 2, QStringLiteral("遅刻"));
    addRaw(QStringLiteral("U1"), QStringLiteral("08:46:00"), {}, 1, QString(""));
    addAuthenticated(QStringLiteral("1001"), "08:40:00", {}, 1, QString(""), 2);
    registerFor(QStringLiteral("R1"));
    seedWindow();
    int step = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table.toStdString());
        failOnInsert(c.master ? ctx.master : ctx.attendance, c.table, c.column, c.card,
                     QStringLiteral("injected_%1").arg(++step));
        const std::string before = dump();
        dialogs.messages.clear();

        EXPECT_EQ(run(), AuthenticationOutcome::Failed);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(kRolledBack)) << dialogs.messages[0].toStdString();
        EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("injected failure")));
        EXPECT_EQ(dump(), before);
    }
}

VELMORA_ON_BOTH_ENGINES(LessonAuthentication);
VELMORA_ON_BOTH_ENGINES(Reauthentication);
