/*
 * Tests the routines under the manual entry window without widgets: the judgement cycle and its
 * mapping to authenticated codes, photo path candidates, subject code parsing, and seeding,
 * storing and listing lessons on the test databases. The pure functions run as plain tests; the
 * database ones use the parameterised ManualLessonTest fixture, where lesson() is KA, period 2 on
 * the fixture date unless told otherwise. Rows are read back through kSeedRows, which orders by
 * student number so lists compare in a fixed order.
 */
#include "HandrollFixture.h"
#include "routines/ManualJudgement.h"
#include "common/StudentPhoto.h"
#include "common/SubjectPicker.h"
#include "platform/Failure.h"

using namespace handroll;

namespace {
// Reading ShanteiN as well shows a never-set name as <null> and a stored empty name as nothing,
// which the tests tell apart.
const QString kSeedRows = QStringLiteral("SELECT SGno, Sdate, Sjigen, Skamoku, Shantei, ShanteiN FROM 出席データ手動 ORDER BY SGno");
}

TEST(ManualJudgement, OneClickMovesToTheNextJudgementAndFiveComeBackToPresent)
{
    struct Case {
        QString before;
        std::optional<ManualJudgementCells> after;
    };
    // A null or 0 code starts the cycle; a code outside 0 to 4, even 1 with a leading space,
    // yields nullopt.
    const Case cases[] = {
        {QString(), ManualJudgementCells{"1", "欠席"}},
        {"0", ManualJudgementCells{"1", "欠席"}},
        {"1", ManualJudgementCells{"2", "遅刻"}},
        {"2", ManualJudgementCells{"3", "早退"}},
        {"3", ManualJudgementCells{"4", "遅刻,早退"}},
        {"4", ManualJudgementCells{"0", ""}},
        {"5", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        const auto after = nextManualJudgement(c.before);
        ASSERT_EQ(after.has_value(), c.after.has_value());
        if (after) {
            EXPECT_EQ(after->code, c.after->code);
            EXPECT_EQ(after->text, c.after->text);
        }
    }
    // Five steps from 0 pass 1, 2, 3, 4 and land on 0 again.
    QString code = QStringLiteral("0");
    for (int click = 0; click < 5; ++click)
        code = nextManualJudgement(code)->code;
    EXPECT_EQ(code, QStringLiteral("0"));
    // Present again is empty text, never a null text that would be stored as Null.
    EXPECT_FALSE(nextManualJudgement(QStringLiteral("4"))->text.isNull());
}

TEST(ManualJudgement, WorkCodesMapToAuthenticatedCodesWithPresentAndAbsentSwapped)
{
    struct Case {
        QVariant code;
        QVariant text;
        int expectedCode;
        QString expectedText;
    };
    // Work code 0, with or without a value, becomes authenticated 1 and work 1 becomes 0; codes 2
    // to 4 are kept. A null text comes out as empty text in every case.
    const Case cases[] = {
        {0, QVariant(), 1, ""},
        {QVariant(QMetaType::fromType<int>()), QVariant(), 1, ""},
        {0, "", 1, ""}, // five clicks
        {1, "欠席", 0, "欠席"},
        {2, "遅刻", 2, "遅刻"},
        {3, "早退", 3, "早退"},
        {4, "遅刻,早退", 4, "遅刻,早退"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code.toString().toStdString());
        const AuthenticatedJudgement judged = authenticatedJudgement(c.code, c.text);
        EXPECT_EQ(judged.code.toInt(), c.expectedCode);
        EXPECT_EQ(judged.text.toString(), c.expectedText);
        EXPECT_FALSE(judged.text.isNull());
    }
}

TEST(StudentPhoto, OnlyAPlainNumberBecomesPartOfThePath)
{
    const QString folder = QStringLiteral("/prg/exe");
    const QString noImage = QStringLiteral("/prg/exe/写真/NOIMG.jpg");
    // A plain number yields its own photo path first and the no-image file as the fallback.
    EXPECT_EQ(common::photoCandidates(folder, QStringLiteral("1001")),
              (QStringList{QStringLiteral("/prg/exe/写真/1001.jpg"), noImage}));
    // An empty or path-like number yields only the no-image file, so no number can reach outside
    // the photo folder.
    for (const QString& number : {QString(), QStringLiteral(".."), QStringLiteral("../../etc/passwd"),
                                  QStringLiteral("a/b"), QStringLiteral("..\\x"), QStringLiteral("/etc/x")}) {
        SCOPED_TRACE(number.toStdString());
        EXPECT_EQ(common::photoCandidates(folder, number), QStringList{noImage});
    }
}

TEST(SubjectPicker, TheCodeIsTheTextBeforeTheFirstDash)
{
    EXPECT_EQ(common::subjectCodeOf(QStringLiteral("KA-国語")), QStringLiteral("KA"));
    EXPECT_EQ(common::subjectCodeOf(QStringLiteral("KA-国語-2")), QStringLiteral("KA"));
    EXPECT_EQ(common::subjectCodeOf(QStringLiteral("KA")), QStringLiteral("KA"));
    // A leading dash gives an empty code, not the whole text.
    EXPECT_EQ(common::subjectCodeOf(QStringLiteral("-国語")), QString());
}

class ManualLessonTest : public HandrollTest {};

TEST_P(ManualLessonTest, SeedingGivesEveryRegisteredStudentOnePresentRow)
{
    registerFor(QStringLiteral("1002")); // registered twice: still one row
    // A registration for another subject must not add a row to the KA lesson.
    registerFor(QStringLiteral("2001"), QStringLiteral("MA"));

    EXPECT_EQ(seedManualLesson(ctx.attendance, lesson()), SeedOutcome::Seeded);
    EXPECT_EQ(rows(ctx.attendance, kSeedRows),
              (QStringList{"1001|26/06/15|2|KA|0|<null>", "1002|26/06/15|2|KA|0|<null>", "1003|26/06/15|2|KA|0|<null>"}));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ManualLessonTest, RowsOfAnyLessonAreNeverSeededOver)
{
    // Any existing work row, even one for another lesson, stops seeding and is left as it was.
    addWorkRow(QStringLiteral("2001"), lesson(3, QStringLiteral("MA")), 1, QStringLiteral("欠席"));
    EXPECT_EQ(seedManualLesson(ctx.attendance, lesson()), SeedOutcome::KeptExisting);
    EXPECT_EQ(rows(ctx.attendance, kSeedRows), QStringList{"2001|26/06/15|3|MA|1|欠席"});
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(ManualLessonTest, ASubjectWithoutRegistrationsIsTold)
{
    // Nothing is registered for MA here, so the message is shown and no row is written.
    EXPECT_EQ(seedManualLesson(ctx.attendance, lesson(kPeriod, QStringLiteral("MA"))), SeedOutcome::NoRegistrations);
    EXPECT_EQ(dialogs.messages, QStringList{"履修マスターに登録がありません"});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ手動")), 0);
}

TEST_P(ManualLessonTest, AnAuthenticatedLessonDropsItsOwnLeftoverRowsButNotAnotherLessonsWork)
{
    addAuthenticated(QStringLiteral("1001"), lesson());

    // Leftover rows of the authenticated lesson itself can never be authenticated: they go.
    addWorkRow(QStringLiteral("1001"), lesson());
    EXPECT_EQ(seedManualLesson(ctx.attendance, lesson()), SeedOutcome::AuthenticatedCleared);
    EXPECT_EQ(dialogs.messages, QStringList{"認証データがすでにあります"});
    EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ手動")), 0);

    // Another lesson's unfinished work stays, and the operator is told so.
    dialogs.messages.clear();
    addWorkRow(QStringLiteral("2001"), lesson(3, QStringLiteral("MA")), 2, QStringLiteral("遅刻"));
    EXPECT_EQ(seedManualLesson(ctx.attendance, lesson()), SeedOutcome::AuthenticatedKept);
    EXPECT_EQ(dialogs.messages,
              QStringList{"認証データがすでにあります\n入力中の別の授業（26/06/15 3時限 MA）のデータはそのまま残しています"});
    EXPECT_EQ(rows(ctx.attendance, kSeedRows), QStringList{"2001|26/06/15|3|MA|2|遅刻"});
}

TEST_P(ManualLessonTest, AClickStoresIntoTheListedLessonsRowOnly)
{
    addWorkRow(QStringLiteral("1001"), lesson());
    // The store succeeds only when the row matches both the lesson and the student, and an empty
    // name is stored as empty, not null.
    EXPECT_TRUE(storeManualJudgement(ctx.attendance, lesson(), QStringLiteral("1001"), QStringLiteral("0"),
                                     QStringLiteral("")));
    EXPECT_EQ(rows(ctx.attendance, kSeedRows), QStringList{"1001|26/06/15|2|KA|0|"});

    // Another PC cleared the table and seeded another lesson with the same student in the meantime.
    sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ手動"));
    addWorkRow(QStringLiteral("1001"), lesson(4));
    // The same student under period 4 does not match the period 2 lesson, so the store returns
    // false and the row keeps code 0.
    EXPECT_FALSE(storeManualJudgement(ctx.attendance, lesson(), QStringLiteral("1001"), QStringLiteral("1"),
                                      QStringLiteral("欠席")));
    EXPECT_EQ(rows(ctx.attendance, kSeedRows), QStringList{"1001|26/06/15|4|KA|0|<null>"});
}

TEST_P(ManualLessonTest, TheGridListsEveryWorkRowWithNamesOrStars)
{
    addWorkRow(QStringLiteral("1002"), lesson(), 2, QStringLiteral("遅刻"));
    addWorkRow(QStringLiteral("1001"), lesson());
    addWorkRow(QStringLiteral("5555"), lesson());
    // Rows come out in student number order whatever the insertion order; 5555 is not in the
    // student master and gets placeholder name and kana.
    const auto listed = listManualLesson(ctx.master, ctx.attendance);
    QStringList out;
    for (const auto& row : listed)
        out << QStringList{row.studentNo, row.name, row.kana, row.entry, row.exit, row.code, row.text}.join('|');
    EXPECT_EQ(out, (QStringList{"1001|青木 一郎|ｶﾅ1001|||0|", "1002|井上 花子|ｶﾅ1002|||2|遅刻",
                                "5555|＊＊　＊＊|**********|||0|"}));
    EXPECT_EQ(common::LoadSubjectMasterList(ctx.master), (QStringList{"KA-国語", "MA-数学"}));
    EXPECT_EQ(common::subjectPickerText(ctx.master, QStringLiteral("MA")), QStringLiteral("MA-数学"));
    // A code the subject master lacks is given back bare.
    EXPECT_EQ(common::subjectPickerText(ctx.master, QStringLiteral("ZZ")), QStringLiteral("ZZ"));
}

VELMORA_ON_BOTH_ENGINES(ManualLessonTest);

// Two staff PCs on one database: a PC's seeding waits for another PC's unit of work on the work table
// (here it gives up after a short wait) and then finds that lesson's rows instead of mixing its own in.
TEST_P(ManualLessonTest, SeedingWaitsForAnotherPcsWorkAndThenDoesNotMixIn)
{
    // A second named connection to the same attendance database stands for another PC.
    QSqlDatabase other = platform::openDatabase(ctx.attendanceConnectionString, QStringLiteral("other_pc"));
    // Bounds how long this connection waits for a lock, so the blocked seeding throws instead of
    // waiting for the commit.
    platform::setTurnLimit(ctx.attendance, 200);
    {
        platform::SqlTransaction otherWork(other);
        // The other connection holds the write lock on the work table until its transaction
        // commits.
        platform::lockTableForWriting(other, kWorkTable);
        sql(other, QStringLiteral("INSERT INTO 出席データ手動 (SGno, Sdate, Sjigen, Skamoku, Shantei) VALUES (?, ?, ?, ?, ?)"),
            {QStringLiteral("2001"), kDate, 3, QStringLiteral("MA"), 0});

        EXPECT_THROW(seedManualLesson(ctx.attendance, lesson()), platform::Failure);
        otherWork.commit();
    }
    // After the commit, seeding finds the other PC's row and keeps it instead of adding KA rows.
    EXPECT_EQ(seedManualLesson(ctx.attendance, lesson()), SeedOutcome::KeptExisting);
    EXPECT_EQ(rows(ctx.attendance, kSeedRows), QStringList{"2001|26/06/15|3|MA|0|<null>"});
    // The last handle on other_pc is dropped first so the connection is no longer in use when it
    // is closed.
    other = QSqlDatabase();
    platform::closeDatabase(QStringLiteral("other_pc"));
}
