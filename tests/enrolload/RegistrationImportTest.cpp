/*
 * Tests importing a registration CSV file into a fixture seeded with two old registrations. Each
 * test calls ImportRegistrations on a file written into the test folder. It then checks the
 * returned ImportEnd, the dialog messages the fixture records, and the rows read back through
 * registrations(). A good file replaces all old rows. Every refusal, whether from the file's
 * content, a database failure or a bad path, must leave the seeded rows exactly as kBefore lists
 * them. The registration switch kept in the master settings row is tested here too, with and
 * without that row.
 */
#include "EnrolloadFixture.h"
#include "routines/RegistrationImport.h"
#include "HeldDatabase.h"
#include <optional>

using enrolload::ImportEnd;
using importfiles::cp932;

namespace {
// Base text of every refusal; the helpers below append the line number and, when there is one, a
// reason on a second line.
const QString kRefused = QStringLiteral("データが取り込めませんファイルを確認してください");
// e.g. refusedAt(2) is the base text followed by the full-width parenthesised line marker for 2,
// with no newline; only the overload with a reason adds the newline.
QString refusedAt(int line) { return kRefused + QStringLiteral("（%1行目）").arg(line); }
QString refusedAt(int line, const QString& reason) { return refusedAt(line) + u'\n' + reason; }
// Why a file whose lines end with CR alone is refused, on the refusal's second line.
const QString kCarriageReturn = QStringLiteral("改行がCRだけです（改行はCR LFかLFにしてください）");
// 1,048,576 copies of '9', long enough to trip the length checks on the student number and the
// subject code in the refusal cases below.
const QString kMiB(1024 * 1024, u'9');
} // namespace

class RegistrationImportTest : public EnrolloadTest {
protected:
    // Rows are seeded only when the base fixture neither skipped the engine nor failed fatally.
    void SetUp() override
    {
        EnrolloadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addRegistration(QStringLiteral("0001"), QStringLiteral("OLD"), 50);
        addRegistration(QStringLiteral("0002"), QStringLiteral("OLD"));
    }
    // Every call writes to the same file name, so each case overwrites the bytes an earlier case
    // wrote.
    ImportEnd import(const QByteArray& bytes)
    {
        return enrolload::ImportRegistrations(ctx, writeFile(QStringLiteral("risyu.csv"), bytes));
    }
    // The two seeded rows as registrations() renders them; the second was added without a score
    // and reads as "~". A test that ends equal to this list shows that nothing was replaced.
    const QStringList kBefore = {QStringLiteral("0001|OLD|50"), QStringLiteral("0002|OLD|~")};
};

TEST_P(RegistrationImportTest, AGoodFileReplacesEveryRegistration)
{
    // The lines are encoded as CP932 and joined by cp932, and the trailing "\r\n" closes the last
    // line.
    const ImportEnd end = import(cp932({
        QStringLiteral("1001,KA,80"),
        QStringLiteral("1002,KA,"),           // empty score: 0
        QStringLiteral("1003,EN,75,余分"),    // a fourth field is ignored
        QStringLiteral(" 1004,\"EN\",90.5"),  // blanks and quotes belong to the field
        QStringLiteral("1001,EN,60"),         // the same student in another subject
    }) + "\r\n");
    EXPECT_EQ(end, ImportEnd::Finished);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("取込みました")});
    // The expected rows are in ascending order of their joined text, so the row whose student
    // number starts with a blank comes first; the old 0001 and 0002 rows are gone.
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral(" 1004|\"EN\"|90.5"), QStringLiteral("1001|EN|60"),
                                            QStringLiteral("1001|KA|80"), QStringLiteral("1002|KA|0"),
                                            QStringLiteral("1003|EN|75")}));
}

TEST_P(RegistrationImportTest, AFileLongerThanOneBatchIsStoredLineForLine)
{
    QStringList lines;
    // Worked row: i = 250 gives student 10250, subject S5 (250 % 7 = 5) and score 50, which is
    // what the check at index 250 expects.
    for (int i = 0; i < 601; ++i)
        lines << QStringLiteral("%1,S%2,%3").arg(10000 + i).arg(i % 7).arg(i % 100);
    EXPECT_EQ(import(cp932(lines)), ImportEnd::Finished);
    const QStringList stored = registrations();
    ASSERT_EQ(stored.size(), 601);
    EXPECT_EQ(stored.first(), QStringLiteral("10000|S0|0"));
    EXPECT_EQ(stored.at(250), QStringLiteral("10250|S5|50"));
    // i = 600 gives 10600, subject S5 (600 % 7 = 5) and score 0 (600 % 100).
    EXPECT_EQ(stored.last(), QStringLiteral("10600|S5|0"));
}

TEST_P(RegistrationImportTest, ABrokenFileIsRefusedWithItsLineAndEveryRegistrationStays)
{
    const QStringList good = {QStringLiteral("1001,KA,80"), QStringLiteral("1002,KA,70"), QStringLiteral("1003,EN,")};
    // Each case pairs a label for failure output with the file's bytes and the single dialog text
    // the refusal must show; the empty-file case expects the bare base text with no line number.
    const struct {
        const char* fault;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"UTF-16 file", importfiles::utf16(good), refusedAt(1)},
        {"UTF-8 file", importfiles::utf8({good.at(0), QStringLiteral("1002,化学,70")}), refusedAt(2)},
        {"CR-only line ends", QByteArray("1001,KA,80\r1002,KA,70\r"), refusedAt(1, kCarriageReturn)},
        {"a CR inside the second line", QByteArray("1001,KA,80\r\n1002,KA,70\r1003,EN,\r\n"),
         refusedAt(2, kCarriageReturn)},
        {"tab-separated", cp932(importfiles::tabSeparated(good)), refusedAt(1)},
        {"short line in the middle", cp932({good.at(0), QStringLiteral("1002,KA"), good.at(2)}), refusedAt(2)},
        {"empty line in the middle", cp932({good.at(0), QString(), good.at(2)}), refusedAt(2)},
        {"score that is not a number", cp932({good.at(0), QStringLiteral("1002,KA,八十")}), refusedAt(2)},
        {"score beyond the column's range", cp932({good.at(0), QStringLiteral("1002,KA,") + QString(400, u'9')}),
         refusedAt(2)},
        {"empty student number", cp932({good.at(0), QStringLiteral(",KA,70")}),
         refusedAt(2, QStringLiteral("学籍番号がありません"))},
        {"control characters in the student number", QByteArray("1001,KA,80\r\n9000009\x01\x1b,KA,70\r\n"),
         refusedAt(2, QStringLiteral("学籍番号に使えない文字があります"))},
        {"a 1 MiB student number", cp932({kMiB + QStringLiteral(",KA,70")}),
         refusedAt(1, QStringLiteral("学籍番号が長すぎます"))},
        {"empty subject code", cp932({good.at(0), QStringLiteral("1002,,70")}), refusedAt(2, QStringLiteral("科目がありません"))},
        {"ESC in the subject code", QByteArray("1002,KA\x1b,70\r\n"), refusedAt(1, QStringLiteral("科目に使えない文字があります"))},
        {"a 1 MiB subject code", cp932({QStringLiteral("1002,") + kMiB + QStringLiteral(",70")}),
         refusedAt(1, QStringLiteral("科目が長すぎます"))},
        {"the same student and subject twice", cp932({good.at(0), good.at(1), QStringLiteral("1001,KA,90")}),
         kRefused + QStringLiteral("（3行目: 1行目と同じ学籍番号・科目）")},
        {"empty file", QByteArray(), kRefused},
    };
    // Messages are cleared per case, so each case must raise exactly one dialog. The registrations
    // check shows that a refusal at any line, even after good lines, stores nothing from the file.
    for (const auto& c : cases) {
        dialogs.messages.clear();
        EXPECT_EQ(import(c.bytes), ImportEnd::Refused) << c.fault;
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.fault;
        EXPECT_EQ(registrations(), kBefore) << c.fault;
    }
}

TEST_P(RegistrationImportTest, AFailureWhileStoringSaysTheDatabasesReasonAndLeavesEveryRegistration)
{
    // Only the second case's arrange engages it. It is reset after every case, so the hold ends
    // before the registrations are read back and before the next case runs.
    std::optional<HeldDatabase> held;
    const struct {
        const char* fault;
        std::function<void()> arrange;
        QString reason;
    } cases[] = {
        {"a row the database refuses",
         [&] {
             // The database refuses the row for student 1002, the second of the two lines imported
             // below; the row for 1001 would be accepted.
             failOnInsert(ctx.attendance, QStringLiteral("履修データ"), QStringLiteral("Gno"), QStringLiteral("1002"),
                          QStringLiteral("fail_registration"));
         },
         QStringLiteral("データベースエラー: ")},
        {"another program holds the database",
         [&] {
             // Holds the registration table through its own connection to the attendance database,
             // so the import cannot write to it.
             held.emplace(ctx.attendanceConnectionString, QStringLiteral("履修データ"), ctx.attendance);
         },
         QStringLiteral("データベースがほかのプログラムで使用中のため、書き込めませんでした。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        dialogs.messages.clear();
        c.arrange();
        EXPECT_EQ(import(cp932({QStringLiteral("1001,KA,80"), QStringLiteral("1002,KA,70")})), ImportEnd::Refused);
        ASSERT_EQ(dialogs.messages.size(), 1);
        // The check is startsWith because the text after the reason, such as the database's own
        // message, is not fixed.
        EXPECT_TRUE(dialogs.messages.at(0).startsWith(kRefused + u'\n' + c.reason)) << dialogs.messages.at(0).toStdString();
        // The server's own line only where no sentence of the office's says why.
        EXPECT_EQ(dialogs.messages.at(0).contains(QStringLiteral("データベースエラー: ")),
                  c.reason.startsWith(QStringLiteral("データベースエラー")));
        // reset on an empty optional does nothing, so the first case passes through it unchanged.
        held.reset();
        EXPECT_EQ(registrations(), kBefore);
    }
}

TEST_P(RegistrationImportTest, NoPathOrAnUnreadableFileIsTold)
{
    // An empty path and a bad path end differently. The empty path ends as NoFileName with a
    // request for the file. A path to a missing file ends as Refused with the bare base text and
    // no line number.
    EXPECT_EQ(enrolload::ImportRegistrations(ctx, QString()), ImportEnd::NoFileName);
    EXPECT_EQ(enrolload::ImportRegistrations(ctx, folder.filePath(QStringLiteral("missing.csv"))), ImportEnd::Refused);
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("履修データを指定してください"), kRefused}));
    EXPECT_EQ(registrations(), kBefore);
}

TEST_P(RegistrationImportTest, TheSwitchIsReadAndStoredAndNeedsTheSettingsRow)
{
    // With the settings row present and risyu not set, the switch reads false rather than nullopt.
    EXPECT_EQ(enrolload::readRegistrationSwitch(ctx.master), false);
    EXPECT_TRUE(enrolload::StoreRegistrationSwitch(ctx.master, true));
    EXPECT_EQ(enrolload::readRegistrationSwitch(ctx.master), true);
    // count reads back the single risyu value: 1 after storing true, 0 after storing false.
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT risyu FROM 期")), 1);
    EXPECT_TRUE(enrolload::StoreRegistrationSwitch(ctx.master, false));
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT risyu FROM 期")), 0);

    // Without a settings row the read gives nullopt and the store fails. Each shows the same
    // system error once, giving the two-message list expected below.
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    EXPECT_EQ(enrolload::readRegistrationSwitch(ctx.master), std::nullopt);
    EXPECT_FALSE(enrolload::StoreRegistrationSwitch(ctx.master, true));
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("Systm error 0001"), QStringLiteral("Systm error 0001")}));
}

// Runs every TEST_P of this fixture once for each database engine.
VELMORA_ON_BOTH_ENGINES(RegistrationImportTest);
