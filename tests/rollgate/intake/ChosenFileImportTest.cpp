#include "common/SubjectPicker.h"
#include "IntakeNames.h"
#include "IntakeFixture.h"
#include "ReadOnlyDatabase.h"
#include "TableDump.h"
#include "common/FolderMemory.h"
#include "platform/ProgramStarter.h"
#include "routines/ChosenFileImport.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>

using rollgate::ChosenImportEnd;
using rollgate::FileCheckEnd;

namespace {

const QString kDone = QStringLiteral("出席データ取込終了しました。");
const QString kOutsideTerm = QStringLiteral("データの日付が初期設定の期間外です");

} // namespace

class ChosenFileImportTest : public IntakeTest {
protected:
    void SetUp() override
    {
        IntakeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        addSubject(QStringLiteral("KA"), QStringLiteral("化学"));
        addSubject(QStringLiteral("EN"), QStringLiteral("英語"));
    }
    QString chosenFile(const QByteArray& content, const QString& name = QStringLiteral("chosen.txt"))
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }
    ChosenImportEnd import(const QString& path, const QString& picker = QStringLiteral("KA-化学"),
                           const QString& period = QStringLiteral("2"))
    {
        state.intakeFilePath = path;
        return rollgate::ImportChosenFile(state, picker, period);
    }
};

TEST_P(ChosenFileImportTest, TheFileCheckFindsTheFirstDatedLine)
{
    struct Case {
        const char* name;
        QByteArray content;
        FileCheckEnd end;
        QString date;
        QString message;
    };
    const std::vector<Case> cases = {
        {"heading then touches", readerFile({QStringLiteral("stamp,card"), QStringLiteral("20260616090000,1001"),
                                             QStringLiteral("20260617090000,1001")}),
         FileCheckEnd::Accepted, QStringLiteral("26/06/16"), {}},
        {"LF line ends", QByteArray("20260618090000,1001\n"), FileCheckEnd::Accepted, QStringLiteral("26/06/18"), {}},
        {"first line without a comma",
         readerFile({QStringLiteral("20260616090000"), QStringLiteral("20260616090000,1001")}), FileCheckEnd::Refused,
         {}, QStringLiteral("選択データが違います")},
        {"no dated line", readerFile({QStringLiteral("a,b"), QStringLiteral("20261340090000,1001")}),
         FileCheckEnd::Refused, {}, QStringLiteral("データがありません")},
        {"empty file", QByteArray(), FileCheckEnd::Refused, {}, QStringLiteral("データがありません")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        state.currentLessonDate.clear();
        state.intakeFilePath.clear();
        const QString path = chosenFile(c.content);
        EXPECT_EQ(rollgate::CheckIntakeFile(state, path), c.end);
        EXPECT_EQ(state.currentLessonDate, c.date);
        EXPECT_EQ(state.intakeFilePath, c.end == FileCheckEnd::Accepted ? path : QString());
        EXPECT_EQ(dialogs.messages, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
    dialogs.messages.clear();
    EXPECT_EQ(rollgate::CheckIntakeFile(state, QString()), FileCheckEnd::NoFileGiven);
    EXPECT_EQ(rollgate::CheckIntakeFile(state, folder.filePath(QStringLiteral("none.txt"))), FileCheckEnd::NoSuchFile);
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("ファイルを指定してください"),
                                             QStringLiteral("ファイルを確認してください")}));
}

TEST_P(ChosenFileImportTest, EveryLineInsideTheTermIsRecordedForThePickedSubjectAndPeriod)
{
    // Lateness limit 10 minutes: re-judged for the last line's date only.
    common::SaveFolder(ctx.master, common::LatenessLimit, QStringLiteral("10"));
    const QString path = chosenFile(readerFile({QStringLiteral("stamp,card,subject"),          // heading: skipped
                                                QStringLiteral("20260401103000,1001,EN"),      // first day of term
                                                QStringLiteral("20260401095000,,EN"),          // no card: skipped
                                                QStringLiteral("20260331095000"),              // no card field
                                                QStringLiteral("20270331095500,1002,XX"),      // last day, late
                                                QStringLiteral("20270331120000,1003,XX")}));   // after period's end

    EXPECT_EQ(import(path), ChosenImportEnd::Finished);
    // 1001 stays late (10:30 is past the limit, but its date is not re-judged); 1002 is late within the
    // limit (10:00); 1003 beyond it is absent.
    EXPECT_EQ(rawRows(), (QStringList{QStringLiteral("1001|26/04/01|2|KA|10:30:00||2|遅刻"),
                                      QStringLiteral("1002|27/03/31|2|KA|09:55:00||2|遅刻"),
                                      QStringLiteral("1003|27/03/31|2|KA|12:00:00||0|欠席")}));
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
}

TEST_P(ChosenFileImportTest, ALineOutsideTheTermStopsTheImportWithNothingWritten)
{
    for (const QString& stamp : {QStringLiteral("20260331095000"), QStringLiteral("20270401095000")}) {
        SCOPED_TRACE(stamp.toStdString());
        dialogs.messages.clear();
        const QString path = chosenFile(readerFile({QStringLiteral("20260616095000,1001"), stamp + QStringLiteral(",1002")}));
        EXPECT_EQ(import(path), ChosenImportEnd::Stopped);
        EXPECT_EQ(rawCount(), 0); // a second try cannot record the first line twice
        EXPECT_EQ(dialogs.messages, QStringList{kOutsideTerm});
    }
}

TEST_P(ChosenFileImportTest, TheInputsAndSettingsAreCheckedBeforeAnythingIsRead)
{
    const QString path = chosenFile(readerFile({QStringLiteral("20260616095000,1001")}));
    struct Case {
        const char* name;
        QString picker;
        QString period;
        ChosenImportEnd end;
        QString message;
    };
    for (const Case& c : {Case{"no subject", QString(), QStringLiteral("2"), ChosenImportEnd::NoSubject,
                               QStringLiteral("科目を選択してください")},
                          Case{"letter", QStringLiteral("KA-化学"), QStringLiteral("a"), ChosenImportEnd::BadPeriod,
                               QStringLiteral("時限を入力してください")},
                          Case{"empty period", QStringLiteral("KA-化学"), QString(), ChosenImportEnd::BadPeriod,
                               QStringLiteral("時限を入力してください")},
                          Case{"period 0", QStringLiteral("KA-化学"), QStringLiteral("0"), ChosenImportEnd::BadPeriod,
                               QStringLiteral("時限は1～6を入力してください")},
                          Case{"period 7", QStringLiteral("KA-化学"), QStringLiteral("7"), ChosenImportEnd::BadPeriod,
                               QStringLiteral("時限は1～6を入力してください")}}) {
        SCOPED_TRACE(c.name);
        dialogs.messages.clear();
        EXPECT_EQ(import(path, c.picker, c.period), c.end);
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
    }

    dialogs.messages.clear();
    sql(ctx.master, QStringLiteral("UPDATE 期 SET keymd = ?"), {QStringLiteral("いつか")});
    EXPECT_EQ(import(path), ChosenImportEnd::Stopped);
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    EXPECT_EQ(import(path), ChosenImportEnd::Stopped);
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("初期設定で期間日を正しく入力してください。"),
                                             QStringLiteral("初期設定で期間日を入力してください。")}));
    EXPECT_EQ(rawCount(), 0);
}

// The work file holds the last fetched reader file, whose touches are recorded already: choosing it
// records nothing a second time, and the user is told why.
TEST_P(ChosenFileImportTest, ChoosingTheWorkFileIsToldAndRecordsNothingAgain)
{
    const QByteArray content = readerFile({QStringLiteral("20260616095500,1001")});
    const QString workFile = dataFile(QStringLiteral("出席データ.txt"));
    QFile file(workFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    EXPECT_EQ(import(workFile), ChosenImportEnd::Finished);
    EXPECT_EQ(rawCount(), 0);
    EXPECT_EQ(dialogs.messages,
              QStringList{QStringLiteral("選択したファイルは読取機から取り込んだ出席データの作業ファイルで、"
                                         "その出席データは取り込み済みです。二重に記録しないよう、"
                                         "このファイルからは取り込みませんでした。")});
    EXPECT_EQ(fileBytes(workFile), content);

    // Another chosen file empties the work file, which is only the last fetched reader file.
    dialogs.messages.clear();
    EXPECT_EQ(import(chosenFile(content)), ChosenImportEnd::Finished);
    EXPECT_EQ(rawCount(), 1);
    EXPECT_EQ(fileBytes(workFile), QByteArray());
}

// A reader's work copy that the intake kept aside holds the touches of every room and lesson of its day:
// imported under the one picked lesson it would put them all there. It is refused and told, where the
// intake left it or wherever it was moved, before anything is written.
TEST_P(ChosenFileImportTest, AKeptCopyOfAReaderFileIsRefusedAndChangesNothing)
{
    auto put = [](const QString& path, const QByteArray& content) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    // Two rooms' lessons and a line that cannot be read.
    const QByteArray kept = readerFile({QStringLiteral("20260616095500,1002,KA,U2"),
                                        QStringLiteral("20260616095600,2001,EN,U3"),
                                        QStringLiteral("20261316095700,1003,KA,U4")});
    const QByteArray workCopy = readerFile({QStringLiteral("20260616084500,1004,KA,U5")});
    put(dataFile(kReaderFile), workCopy);
    const QString rejectedFile = dataFile(QStringLiteral("出席データ_取込不可.txt"));
    QFile::remove(rejectedFile);
    const QString name = QStringLiteral("出席データ_未保存_20260616100000.txt");
    for (const QString& path : {dataFile(name), folder.filePath(QStringLiteral("moved/") + name)}) {
        SCOPED_TRACE(path.toStdString());
        put(path, kept);
        dialogs.messages.clear();
        const QStringList before = dumpTables(ctx);

        EXPECT_EQ(import(path), ChosenImportEnd::Finished);
        EXPECT_EQ(dialogs.messages,
                  QStringList{QStringLiteral("選択したファイルは途中で終わった取込のときに残した読取機の出席データの控えで、"
                                             "その日のすべての教室と授業の分を含みます。一つの授業に取り込むと、"
                                             "そのすべてがその授業に記録されるため、このファイルからは取り込みませんでした。")});
        EXPECT_EQ(dumpTables(ctx), before);
        EXPECT_EQ(fileBytes(path), kept);
        EXPECT_EQ(fileBytes(dataFile(kReaderFile)), workCopy);
        EXPECT_FALSE(QFile::exists(rejectedFile));
    }
}

// Lines that cannot be read are counted, told and kept as read in the same file as the reader intake
// keeps them; a date that does not exist is such a line, while a heading is passed over.
TEST_P(ChosenFileImportTest, UnreadableLinesAreKeptInTheRejectedLinesFile)
{
    const QString rejectedFile = dataFile(QStringLiteral("出席データ_取込不可.txt"));
    QFile::remove(rejectedFile);
    const QByteArray undecodable("20260616093000,1002,\x81");
    const QString path = chosenFile(QByteArray("stamp,card\r\n20260616120000,1001\r\n") + undecodable
                                    + "\r\n20260230093000,1003\r\n20260616996000,1004\r\n");

    EXPECT_EQ(import(path), ChosenImportEnd::Finished);
    // Without a stored lateness limit the recorded judgement stays.
    EXPECT_EQ(rawRows(), QStringList{QStringLiteral("1001|26/06/16|2|KA|12:00:00||2|遅刻")});
    EXPECT_EQ(dialogs.messages,
              (QStringList{QStringLiteral("取り込めない行が3行ありました。\n%1 に保存しました。").arg(rejectedFile), kDone}));
    EXPECT_EQ(fileBytes(rejectedFile), undecodable + "\r\n20260230093000,1003\r\n20260616996000,1004\r\n");

    // A refused import keeps nothing: the lines are kept once, by the import that stores the rest.
    QFile::remove(rejectedFile);
    EXPECT_EQ(import(chosenFile(undecodable + "\r\n20260331095000,1005\r\n")), ChosenImportEnd::Stopped);
    EXPECT_FALSE(QFile::exists(rejectedFile));
}

// The chosen file's lines are checked as the reader intake checks them: a card number no raw row can hold
// (a NUL, which PostgreSQL refuses outright, or one too long for its index) and a stamp that is not 14
// digits of a real date and time are bad lines, kept for the operator, while the rest is recorded. No text
// of the database server ever reaches the operator.
TEST_P(ChosenFileImportTest, LinesTheReaderIntakeRefusesAreKeptAsBadLinesAndTheRestIsRecorded)
{
    const QString rejectedFile = dataFile(QStringLiteral("出席データ_取込不可.txt"));
    QFile::remove(rejectedFile);
    const QByteArray badCards = QByteArray("20260616095000,10") + '\0' + "8\r\n"
                                + readerFile({QStringLiteral("20260616095000,%1").arg(QString(1 << 20, u'7')),
                                              QStringLiteral("20260616095000,10\x01" "6")});
    const QByteArray badStamps = readerFile(badStampLines());
    const QString path = chosenFile(readerFile({QStringLiteral("stamp,card"), QStringLiteral("20260616095000,1001")})
                                    + badCards + badStamps);

    EXPECT_EQ(import(path), ChosenImportEnd::Finished);
    EXPECT_EQ(rawRows(), QStringList{QStringLiteral("1001|26/06/16|2|KA|09:50:00||1|")});
    const int bad = 3 + static_cast<int>(badStampLines().size());
    EXPECT_EQ(dialogs.messages,
              (QStringList{QStringLiteral("取り込めない行が%1行ありました。\n%2 に保存しました。").arg(bad).arg(rejectedFile), kDone}));
    EXPECT_EQ(fileBytes(rejectedFile), badCards + badStamps);

    // A subject code no raw row can hold is told in the system's words, and nothing is recorded.
    dialogs.messages.clear();
    sql(ctx.attendance, QStringLiteral("DELETE FROM 出席データ"));
    EXPECT_EQ(import(chosenFile(readerFile({QStringLiteral("20260616095000,1001")})),
                     QStringLiteral("K") + QChar(u'\0') + QStringLiteral("A-化学")),
              ChosenImportEnd::Stopped);
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("科目コードが正しくありません")});
    EXPECT_EQ(rawCount(), 0);
}

// The same file imported again (or a copy of it) leaves every table as the first import left it.
TEST_P(ChosenFileImportTest, TheSameFileImportedTwiceLeavesEveryTableAsItWas)
{
    common::SaveFolder(ctx.master, common::LatenessLimit, QStringLiteral("10"));
    const QString path = chosenFile(readerFile({QStringLiteral("20260616094000,1001"),   // before the start
                                                QStringLiteral("20260616095500,1002"),   // late
                                                QStringLiteral("20260616094500,1001"),
                                                QStringLiteral("20260616103000,1001"),   // leaves
                                                QStringLiteral("20260616100500,1003"),   // beyond the limit
                                                QStringLiteral("20260616103500,1003")}));
    ASSERT_EQ(import(path), ChosenImportEnd::Finished);
    const QStringList once = dumpTables(ctx);
    ASSERT_EQ(import(path), ChosenImportEnd::Finished);
    EXPECT_EQ(dumpTables(ctx), once);
    EXPECT_EQ(rawCount(), 3);
}

// A database that refuses the write says so, and the import works once the files are writable again.
TEST_P(ChosenFileImportTest, AReadOnlyDatabaseIsToldWithItsReasonAndTheImportWorksAfterwards)
{
    const QString path = chosenFile(readerFile({QStringLiteral("20260616095000,1001")}));
    {
        ReadOnlyDatabase readOnly(ctx, engine());
        state.context = ctx;
        EXPECT_EQ(import(path), ChosenImportEnd::Stopped);
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].startsWith(QStringLiteral("データベースが読み取り専用のため、書き込めませんでした。")))
            << dialogs.messages[0].toStdString();
    }
    dialogs.messages.clear();
    EXPECT_EQ(import(path), ChosenImportEnd::Finished);
    EXPECT_EQ(rawCount(), 1);
}

TEST_P(ChosenFileImportTest, ThePickerListsTheSubjectsByCode)
{
    EXPECT_EQ(common::LoadSubjectMasterList(ctx.master), (QStringList{QStringLiteral("EN-英語"), QStringLiteral("KA-化学")}));
}

VELMORA_ON_BOTH_ENGINES(ChosenFileImportTest);
