/*
 * Tests the data reset and the master reset on both databases. SetUp fills every table and asserts
 * that none is empty, so any table found empty afterwards was emptied by the reset under test.
 * Each routine asks one question with No as the default button, takes one queued answer and, on
 * Yes, empties a fixed set of tables and reports it in a message. The failure cases drop one table
 * first, then check that the routine returns Failed, shows one message and leaves every row count
 * unchanged.
 */
#include "SettingsFixture.h"
#include "routines/Resets.h"

using namespace settings;
using platform::Answer;

class ResetsTest : public SettingsTest {
protected:
    void SetUp() override
    {
        SettingsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        fillEveryTable();
        // An empty baseline is required; otherwise emptyTables() after a reset could not tell what
        // the reset emptied.
        ASSERT_TRUE(emptyTables().isEmpty());
    }
    // emptyTables() returns its names sorted, so the expected lists are sorted the same way before
    // comparing.
    static QStringList sorted(QStringList names)
    {
        names.sort();
        return names;
    }
};

TEST_P(ResetsTest, TheDataResetEmptiesExactlyTheAttendanceAndStatisticsTables)
{
    dialogs.answers = {Answer::Yes};
    EXPECT_EQ(runDataReset(ctx), ResetEnd::Done);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("本当にデータを初期化しますか？")});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No});
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("データ全て初期化しました")});
    // Only these six tables lose their rows; every other table keeps the row from SetUp.
    EXPECT_EQ(emptyTables(), sorted({QStringLiteral("科目別出欠状況データ"), QStringLiteral("出欠状況データ"),
                                     QStringLiteral("出欠状況科目ファイル"), QStringLiteral("出席データ"),
                                     QStringLiteral("出席データ手動"), QStringLiteral("出席認証データ")}));
}

TEST_P(ResetsTest, TheMasterResetEmptiesExactlyTheMastersAndTheRegistrations)
{
    dialogs.answers = {Answer::Yes};
    EXPECT_EQ(runMasterReset(ctx), ResetEnd::Done);
    EXPECT_EQ(dialogs.questions, QStringList{QStringLiteral("本当にマスター初期化しますか？")});
    EXPECT_EQ(dialogs.defaultButtons, std::vector{platform::DefaultButton::No});
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("マスター全て初期化しました")});
    // 履修データ goes although it lies in the attendance database; attendance itself stays.
    EXPECT_EQ(emptyTables(), sorted({QStringLiteral("Subjlist"), QStringLiteral("学生マスター"),
                                     QStringLiteral("時間割マスター"), QStringLiteral("Periodlist"),
                                     QStringLiteral("履修データ")}));
}

TEST_P(ResetsTest, NoChangesNothingAndEmptyTablesResetAgain)
{
    const QMap<QString, int> before = rowCounts();
    // One No per routine: a declined reset shows no message and changes no row count.
    dialogs.answers = {Answer::No, Answer::No};
    EXPECT_EQ(runDataReset(ctx), ResetEnd::Declined);
    EXPECT_EQ(runMasterReset(ctx), ResetEnd::Declined);
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_EQ(rowCounts(), before);

    // One Yes per call. The second pair runs on tables that are already empty and must still
    // report Done.
    dialogs.answers = {Answer::Yes, Answer::Yes, Answer::Yes, Answer::Yes};
    runDataReset(ctx);
    runMasterReset(ctx);
    // Cleared so that only the messages of the second pair are compared.
    dialogs.messages.clear();
    EXPECT_EQ(runDataReset(ctx), ResetEnd::Done);
    EXPECT_EQ(runMasterReset(ctx), ResetEnd::Done);
    EXPECT_EQ(dialogs.messages,
              (QStringList{QStringLiteral("データ全て初期化しました"), QStringLiteral("マスター全て初期化しました")}));
}

TEST_P(ResetsTest, AFailingTableLeavesItsDatabaseAsItWasAndTheUserIsTold)
{
    struct Case {
        const char* what;
        // Selects the database the table is dropped from; dataReset selects the routine that runs.
        bool master;          // which database loses a table
        const char* dropped;  // the table that makes the reset fail
        bool dataReset;
        QString message;
    };
    // The third case drops 履修データ from the attendance database but runs the master reset, since
    // that reset empties it too.
    const Case cases[] = {
        {"data reset, fifth table", false, "出席データ手動", true,
         QStringLiteral("データを初期化できませんでした。データは元のままです。")},
        {"master reset, last master table", true, "Periodlist", false,
         QStringLiteral("マスターを初期化できませんでした。マスターと履修データは元のままです。")},
        {"master reset, registrations", false, "履修データ", false,
         QStringLiteral("マスターを初期化できませんでした。マスターと履修データは元のままです。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Refilled on each pass: the table recreated by the previous case starts empty, and tables
        // that still hold a row are skipped.
        fillEveryTable();
        const QString dropped = QString::fromUtf8(c.dropped);
        sql(c.master ? ctx.master : ctx.attendance, QStringLiteral("DROP TABLE ") + common::schema::sqlName(dropped));
        // Taken after the drop, so the dropped table is absent from the map, because rowCounts()
        // leaves out missing tables.
        QMap<QString, int> before = rowCounts();
        dialogs.messages.clear();
        dialogs.answers = {Answer::Yes};

        EXPECT_EQ(c.dataReset ? runDataReset(ctx) : runMasterReset(ctx), ResetEnd::Failed);

        ASSERT_EQ(dialogs.messages.size(), 1);
        // Only the fixed text before the first newline is checked; the rest of the message is not
        // compared.
        EXPECT_TRUE(dialogs.messages[0].startsWith(c.message + u'\n')) << dialogs.messages[0].toStdString();
        EXPECT_EQ(rowCounts(), before);
        // Recreates the dropped table, so the next case starts from the full schema.
        common::schema::createSchema(c.master ? ctx.master : ctx.attendance,
                                     c.master ? common::schema::DatabaseKind::Master
                                              : common::schema::DatabaseKind::Attendance);
    }
}

VELMORA_ON_BOTH_ENGINES(ResetsTest);
