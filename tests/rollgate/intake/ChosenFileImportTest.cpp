#include "IntakeFixture.h"
#include "common/FolderMemory.h"
#include "platform/ProgramStarter.h"
#include "routines/ChosenFileImport.h"
#include <QDir>
#include <QFile>

using rollgate::ChosenImportEnd;
using rollgate::FileCheckEnd;

namespace {

const QString kDone = QStringLiteral("出席データ取込終了しました。");
const QString kOutsideTerm = QStringLiteral("データの日付が初期設定の期間外です");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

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

TEST_P(ChosenFileImportTest, ChoosingTheWorkFileImportsItsLinesInsteadOfEmptyingThemAway)
{
    const QByteArray content = readerFile({QStringLiteral("20260616095500,1001")});
    const QString workFile = QDir(platform::programFolder()).filePath(QStringLiteral("出席データ.txt"));
    QFile file(workFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    EXPECT_EQ(import(workFile), ChosenImportEnd::Finished);
    EXPECT_EQ(rawRows(), QStringList{QStringLiteral("1001|26/06/16|2|KA|09:55:00||2|遅刻")});
    EXPECT_EQ(fileBytes(workFile), content);

    // Another chosen file empties the work file, which is only the last fetched reader file.
    EXPECT_EQ(import(chosenFile(content)), ChosenImportEnd::Finished);
    EXPECT_EQ(fileBytes(workFile), QByteArray());
}

TEST_P(ChosenFileImportTest, WithoutAStoredLatenessLimitTheRecordedJudgementsStay)
{
    // The second line holds a byte that is no CP932 text: it is counted, not recorded.
    const QString path = chosenFile(QByteArray("20260616120000,1001\r\n20260616093000,1002,\x81\r\n"));

    EXPECT_EQ(import(path), ChosenImportEnd::Finished);
    EXPECT_EQ(rawRows(), QStringList{QStringLiteral("1001|26/06/16|2|KA|12:00:00||2|遅刻")});
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("取り込めない行が1行ありました。"), kDone}));
}

TEST_P(ChosenFileImportTest, ThePickerListsTheSubjectsByCode)
{
    EXPECT_EQ(rollgate::subjectPickerItems(ctx.master), (QStringList{QStringLiteral("EN-英語"), QStringLiteral("KA-化学")}));
}

VELMORA_ON_BOTH_ENGINES(ChosenFileImportTest);
