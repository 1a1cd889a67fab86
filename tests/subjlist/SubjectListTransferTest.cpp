/*
 * Checks TransferSubjectList against real folders in the test's scratch area. SetUp creates a
 * `terminals` folder and stores it as the root in every row of 期. Each test then seeds subjects,
 * marks terminal folders with a touch file, runs the transfer and checks three things: the
 * report's end, the messages recorded by `dialogs`, and the exact bytes of every kamoku.txt. The
 * cases cover code order with CP932 and CRLF, an empty master, an unusable root, a folder that
 * cannot be written, links out of the root, and a name CP932 cannot encode.
 */
#include "SubjlistFixture.h"
#include "routines/SubjectListTransfer.h"
#include <QFileInfo>

using namespace subjlist;

namespace {
// The only message expected after a transfer that reaches every terminal folder.
const QString kDone = QStringLiteral("転送しました。次回の同期より端末に転送されます");
// Expected, with no list written anywhere, whenever the root is unset, empty or missing, or has no
// touch file below it.
const QString kCheck = QStringLiteral("初期設定を確認してください");
} // namespace

class SubjectListTransferTest : public SubjlistTest {
protected:
    void SetUp() override
    {
        SubjlistTest::SetUp();
        // When the base setup skipped the engine or failed fatally, no folder is made and 期 is
        // left alone.
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(path(QStringLiteral("terminals")));
        setRoot(path(QStringLiteral("terminals")));
    }
    // Has no WHERE clause, so every row of 期 gets the value; a QVariant that has a type but no
    // value stores Null.
    void setRoot(const QVariant& root) { sql(ctx.master, QStringLiteral("UPDATE 期 SET File = ?"), {root}); }
    // Only the file's name marks a terminal folder; the single attendance-like line is just
    // filler.
    void touchFile(const QString& folderBelowRoot, const QString& name = QStringLiteral("出席データ.txt"))
    {
        writeBytes(QStringLiteral("terminals/%1/%2").arg(folderBelowRoot, name), "20260615090000,1001\r\n");
    }
    // Yields the text "<missing>" when the folder has no list, because readBytes returns that on a
    // failed open.
    QByteArray list(const QString& folderBelowRoot) { return readBytes(QStringLiteral("terminals/%1/kamoku.txt").arg(folderBelowRoot)); }
};

TEST_P(SubjectListTransferTest, EveryTerminalFolderAtAnyDepthGetsTheSameListByteForByte)
{
    addSubject(QStringLiteral("M01"), QStringLiteral("数学Ⅰ"));
    addSubject(QStringLiteral("K01"), QStringLiteral("国語"));
    // A Null name must still give a line, "Z9-", with nothing after the dash.
    addSubject(QStringLiteral("Z9"), QVariant(QMetaType::fromType<QString>()));
    touchFile(QStringLiteral("A"));
    touchFile(QStringLiteral("B/C/D"), QStringLiteral("出席データ.TXT")); // capital extension still marks the folder
    // Folder E is created, but it only holds another file, so it is not a terminal folder.
    touchFile(QStringLiteral("E"), QStringLiteral("other.txt"));            // no touch file: no list
    writeBytes(QStringLiteral("terminals/E/kamoku.txt"), "old");
    // An old list is replaced whole, never appended to.
    writeBytes(QStringLiteral("terminals/A/kamoku.txt"), QByteArray(500, 'x'));

    // The transfer is expected to walk the root recursively and write to each folder that holds a
    // touch file.
    const TransferReport report = TransferSubjectList(ctx.master);

    EXPECT_EQ(report.end, TransferEnd::Transferred);
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    // Lines are ordered by code (K01 before M01 before Z9) and every line, the last included, ends
    // CR LF.
    const QByteArray expected = cp932(QStringLiteral("K01-国語\r\nM01-数学Ⅰ\r\nZ9-\r\n"));
    EXPECT_EQ(list(QStringLiteral("A")), expected);
    EXPECT_EQ(list(QStringLiteral("B/C/D")), expected);
    EXPECT_EQ(list(QStringLiteral("E")), "old");
    // B and C only contain the terminal folder D; having no touch file themselves, they get no
    // list.
    EXPECT_EQ(readBytes(QStringLiteral("terminals/B/kamoku.txt")), "<missing>");
    // No temporary file is left behind.
    EXPECT_EQ(QDir(path(QStringLiteral("terminals/A"))).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// An empty master still counts as a transfer: the old list is replaced by zero bytes and the done
// message shows.
TEST_P(SubjectListTransferTest, AnEmptySubjectMasterLeavesAnEmptyList)
{
    touchFile(QStringLiteral("A"));
    writeBytes(QStringLiteral("terminals/A/kamoku.txt"), "K01-国語\r\n");
    TransferSubjectList(ctx.master);
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    EXPECT_EQ(list(QStringLiteral("A")), QByteArray(""));
}

// Folder A holds only other.txt, so even the one case whose root exists finds no terminal folder
// to write to.
TEST_P(SubjectListTransferTest, WithoutAUsableRootOrTerminalFolderNothingIsWritten)
{
    addSubject(QStringLiteral("K01"), QStringLiteral("国語"));
    writeBytes(QStringLiteral("terminals/A/other.txt"), "x");
    struct Case {
        const char* what;
        QVariant root;
        bool deleteRow;
    };
    const Case cases[] = {
        {"no settings row", QVariant(), true},
        {"File without a value", QVariant(QMetaType::fromType<QString>()), false},
        {"empty File", QString(""), false},
        {"missing folder", path(QStringLiteral("nowhere")), false},
        {"no touch file below", path(QStringLiteral("terminals")), false},
    };
    // All cases share one database in order, so each case that deletes the settings row must
    // restore it before the next case's setRoot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.deleteRow)
            sql(ctx.master, QStringLiteral("DELETE FROM 期"));
        else
            setRoot(c.root);
        // Messages are cleared each round so each case is checked for exactly one message.
        dialogs.messages.clear();
        EXPECT_EQ(TransferSubjectList(ctx.master).end, TransferEnd::NotConfigured);
        EXPECT_EQ(dialogs.messages, QStringList{kCheck});
        EXPECT_EQ(list(QStringLiteral("A")), "<missing>");
        // An empty File is reinserted so that the next case's UPDATE has a row to change.
        if (c.deleteRow)
            sql(ctx.master, QStringLiteral("INSERT INTO 期 (File) VALUES ('')"));
    }
}

// A directory named kamoku.txt makes one folder fail while the others still receive the list.
TEST_P(SubjectListTransferTest, AFolderThatCannotBeWrittenIsNamedAndKeepsItsOldList)
{
    addSubject(QStringLiteral("K01"), QStringLiteral("国語"));
    touchFile(QStringLiteral("A"));
    touchFile(QStringLiteral("B"));
    // A folder where the list's name is taken by a folder cannot receive the file, whoever runs the program.
    QDir().mkpath(path(QStringLiteral("terminals/A/kamoku.txt")));

    const TransferReport report = TransferSubjectList(ctx.master);

    // A partial failure gets its own end value rather than Transferred or NotConfigured.
    EXPECT_EQ(report.end, TransferEnd::SomeFailed);
    // The message names the folder by its absolute path, after a fixed first line ending in a
    // newline.
    const QString failed = QFileInfo(path(QStringLiteral("terminals/A"))).absoluteFilePath();
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("次のフォルダに転送できませんでした\n") + failed});
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("terminals/A/kamoku.txt"))).isDir());
    EXPECT_EQ(list(QStringLiteral("B")), cp932(QStringLiteral("K01-国語\r\n")));
    // One file means only the touch file is left, with no temporary file and no list.
    EXPECT_EQ(QDir(path(QStringLiteral("terminals/A"))).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A link to a folder below the root must not be walked into, and an old list that is a link must
// be replaced rather than written through.
TEST_P(SubjectListTransferTest, LinksDoNotLeadTheListOutOfTheTerminalsFolder)
{
    addSubject(QStringLiteral("K01"), QStringLiteral("国語"));
    touchFile(QStringLiteral("A"));
    // Outside the root: a folder with a touch file reached through a folder link, and a file that the
    // terminal's old list links to.
    writeBytes(QStringLiteral("outside/出席データ.txt"), "x");
    writeBytes(QStringLiteral("precious.txt"), "keep");
    // Each link is asserted so that a platform that cannot make it stops the test instead of
    // passing it for the wrong reason.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("outside")), path(QStringLiteral("terminals/linked"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("precious.txt")), path(QStringLiteral("terminals/A/kamoku.txt"))));

    EXPECT_EQ(TransferSubjectList(ctx.master).end, TransferEnd::Transferred);

    EXPECT_EQ(readBytes(QStringLiteral("outside/kamoku.txt")), "<missing>");
    EXPECT_EQ(readBytes(QStringLiteral("precious.txt")), "keep");
    // The list in A must end up a plain file, with the link's target left as it was.
    EXPECT_FALSE(QFileInfo(path(QStringLiteral("terminals/A/kamoku.txt"))).isSymLink());
    EXPECT_EQ(list(QStringLiteral("A")), cp932(QStringLiteral("K01-国語\r\n")));
}

// An emoji has no CP932 form, so the whole transfer is refused before any folder is touched.
TEST_P(SubjectListTransferTest, ANameTheReadersCannotHoldStopsTheTransferBeforeAnyFolder)
{
    addSubject(QStringLiteral("K01"), QStringLiteral("国語😀"));
    touchFile(QStringLiteral("A"));
    writeBytes(QStringLiteral("terminals/A/kamoku.txt"), "old");
    EXPECT_EQ(TransferSubjectList(ctx.master).end, TransferEnd::Refused);
    // Asserted first so that indexing the single message is valid.
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The refusal names the offending line in its code-name form.
    EXPECT_TRUE(dialogs.messages[0].contains(QStringLiteral("K01-国語😀")));
    EXPECT_EQ(list(QStringLiteral("A")), "old");
}

// Instantiates every TEST_P above once per database engine.
VELMORA_ON_BOTH_ENGINES(SubjectListTransferTest);
