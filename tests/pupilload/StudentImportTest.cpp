/*
 * Tests reading and importing student files. decodeImportFile's encoding and line-end checks run
 * without a database. ImportStudentsFull takes up to ten comma-separated columns per line.
 * ImportStudentsSimple takes number, name and spare field, adds or updates the students and
 * replaces one subject's registrations. Each import writes its bytes to a file in the test folder
 * and runs the routine on that path. The results are read through dialogs.messages, students() and
 * registrations(). Every refusal must leave both tables exactly as they were, and each broken case
 * checks that after clearing the message list.
 */
#include "PupilloadFixture.h"
#include "common/ImportFile.h"
#include "routines/StudentImport.h"

using importfiles::cp932;
using importfiles::utf16;
using importfiles::utf16Units;
using importfiles::utf8;
using platform::TextEncoding;
using pupilload::ImportEnd;

namespace {

const QString kDone = QStringLiteral("取込みました");
const QString kBad = QStringLiteral("取込データが違います");
// The refusal with its line number, e.g. badAt(2) appends "（2行目）".
QString badAt(int line) { return kBad + QStringLiteral("（%1行目）").arg(line); }
// The refusal of a file that is not text of the encoding read, with the reason on a second line.
const QString kNotCp932 = QStringLiteral("文字を読み取れません（シフトJISの文字ではありません）");
const QString kNotUtf16 = QStringLiteral("文字を読み取れません（UTF-16の文字ではありません）");
const QString kCarriageReturn = QStringLiteral("改行がCRだけです（改行はCR LFかLFにしてください）");
// The same refusal with a reason on a second line.
QString badAt(int line, const QString& reason) { return badAt(line) + u'\n' + reason; }
// The refusals of a student number that no row may hold.
const QString kNoNumber = QStringLiteral("学籍番号がありません");
const QString kControlInNumber = QStringLiteral("学籍番号に使えない文字があります");
const QString kLongNumber = QStringLiteral("学籍番号が長すぎます");
// 1048576 nines, far longer than the 256 digits used for "one longer than its column".
const QString kMiBOfDigits(1024 * 1024, u'9');

// One bad input with the single message its import must show.
struct BrokenCase {
    const char* fault;
    QByteArray bytes;
    QString message;
};

} // namespace

// ---- The encoding check of import files (no database) ----

TEST(ImportFileEncoding, TextOfTheOtherEncodingIsRefusedAtItsFirstLine)
{
    // Both lines must come back unchanged from every encoding the file is written in.
    const QStringList lines = {QStringLiteral("1001,山田 太郎"), QStringLiteral("1002,ﾔﾏﾀﾞ ﾀﾛｳ,①～")};
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        int badLine; // 0: accepted
        QString reason;
    };
    const Case cases[] = {
        {"CP932 as CP932", cp932(lines), TextEncoding::Cp932, 0, {}},
        {"UTF-16 with BOM as UTF-16", utf16(lines), TextEncoding::Utf16LE, 0, {}},
        {"UTF-16 without BOM as UTF-16", utf16(lines, false), TextEncoding::Utf16LE, 0, {}},
        {"half-width kana alone as CP932", cp932({QStringLiteral("ﾃｽ")}), TextEncoding::Cp932, 0, {}},
        {"UTF-16 as CP932", utf16(lines), TextEncoding::Cp932, 1, kNotCp932},
        {"UTF-16 without BOM as CP932", utf16(lines, false), TextEncoding::Cp932, 1, kNotCp932},
        {"UTF-8 as CP932", utf8({QStringLiteral("1001,abc"), QStringLiteral("1002,山田")}), TextEncoding::Cp932, 2, kNotCp932},
        {"CP932 as UTF-16, odd length", cp932({QStringLiteral("1001,山田")}), TextEncoding::Utf16LE, 1, kNotUtf16},
        {"CP932 as UTF-16, even length", cp932({QStringLiteral("1001,山田太郎")}), TextEncoding::Utf16LE, 1, kNotUtf16},
        {"CP932 line with a byte no character starts", QByteArray("1001,a\r\n1002,\x81\r\n"), TextEncoding::Cp932, 2,
         kNotCp932},
        {"UTF-16 lone surrogate", utf16Units({u'1', u',', u'a', u'\n', u'2', u',', 0xD800, u'x', u'\n'}),
         TextEncoding::Utf16LE, 2, kNotUtf16},
        {"CP932 with CR-only line ends", QByteArray("1001,a\r1002,b\r"), TextEncoding::Cp932, 1, kCarriageReturn},
        {"UTF-16 with CR-only line ends", utf16Units({u'1', u',', u'a', u'\r', u'2', u',', u'b', u'\r'}),
         TextEncoding::Utf16LE, 1, kCarriageReturn},
        {"a CR inside the second line", QByteArray("1001,a\r\n1002,b\r1003,c\r\n"), TextEncoding::Cp932, 2,
         kCarriageReturn},
    };
    for (const Case& c : cases) {
        const common::ImportFile file = common::decodeImportFile(c.bytes, c.encoding);
        if (c.badLine == 0) {
            EXPECT_EQ(file.status, common::ImportFile::Status::Read) << c.name;
            // The half-width kana case is the only accepted one whose name starts with 'h'; it has
            // its own expected lines.
            EXPECT_EQ(file.lines, c.name[0] == 'h' ? QStringList{QStringLiteral("ﾃｽ")} : lines) << c.name;
        } else {
            EXPECT_EQ(file.status, common::ImportFile::Status::WrongEncoding) << c.name;
            EXPECT_EQ(file.badLine, c.badLine) << c.name;
            EXPECT_EQ(file.reason, c.reason) << c.name;
        }
    }
}

// ---- Full import ----

class FullImportTest : public PupilloadTest {
protected:
    ImportEnd import(const QByteArray& bytes)
    {
        // Every import writes to the same file name, replacing the bytes of the call before.
        return pupilload::ImportStudentsFull(ctx, writeFile(QStringLiteral("students.txt"), bytes));
    }
};

TEST_P(FullImportTest, LinesAddStudentsAndOverwriteOnlyTheFieldsTheyGive)
{
    addStudent({"1001", "旧名", "ｷｭｳ", "Y", "s@x", "p1@x", "p2@x", "2", "F", "D"});
    addStudent({"1005", "変わらず"});
    // Line by line: 1001 changes only its name; 1002's fields after the tenth are dropped; 1003's
    // empty fields store empty strings; 1004 keeps the quotes and blanks as data; 1005 is not in
    // the file.
    const ImportEnd end = import(cp932({
        QStringLiteral("1001,新名"),                                         // two fields: the name only
        QStringLiteral("1002,山田,ﾔﾏﾀﾞ,予,a@x,b@x,c@x,1,F1,D1,余分,余分"), // after the tenth: ignored
        QStringLiteral("1003,鈴木,,,,,,,,"),                                 // ten fields, eight of them empty
        QStringLiteral("1004,\"佐藤\", 花子 "),                              // quotes and blanks are data
    }));
    EXPECT_EQ(end, ImportEnd::Finished);
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    // A field a line does not give leaves the column as it was, or Null for a new student; a field
    // given as empty writes an empty string.
    EXPECT_EQ(students(), (QStringList{
                              QStringLiteral("1001|新名|ｷｭｳ|Y|s@x|p1@x|p2@x|2|F|D"),
                              QStringLiteral("1002|山田|ﾔﾏﾀﾞ|予|a@x|b@x|c@x|1|F1|D1"),
                              QStringLiteral("1003|鈴木||||||||"),
                              QStringLiteral("1004|\"佐藤\"| 花子 |~|~|~|~|~|~|~"),
                              QStringLiteral("1005|変わらず|~|~|~|~|~|~|~|~"),
                          }));
}

TEST_P(FullImportTest, LineEndsOfEitherKindAndBlankLinesAtTheEndAreAccepted)
{
    // LF and CRLF may be mixed, and the empty lines at the end are not refused.
    EXPECT_EQ(import(QByteArray("1001,A\n1002,B\r\n1003,C\r\n\r\n\r\n")), ImportEnd::Finished);
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    EXPECT_EQ(students(), (QStringList{QStringLiteral("1001|A|~|~|~|~|~|~|~|~"), QStringLiteral("1002|B|~|~|~|~|~|~|~|~"),
                                       QStringLiteral("1003|C|~|~|~|~|~|~|~|~")}));
}

TEST_P(FullImportTest, ABrokenFileIsRefusedWithItsLineAndNothingChanges)
{
    addStudent({"1001", "旧名", "ｷｭｳ"});
    const QStringList good = {QStringLiteral("1001,新名,ｼﾝ"), QStringLiteral("1002,山田")};
    const BrokenCase cases[] = {
        {"UTF-16 file", utf16(good), badAt(1, kNotCp932)},
        {"UTF-8 file", utf8(good), badAt(1, kNotCp932)},
        {"CR-only line ends", QByteArray("1001,A\r1002,02\r9000010,B\r"), badAt(1, kCarriageReturn)},
        {"a number given twice", cp932({good.at(0), good.at(1), QStringLiteral("1001,別人")}),
         kBad + QStringLiteral("（3行目: 1行目と同じ学籍番号）")},
        {"tab-separated", cp932(importfiles::tabSeparated(good)), badAt(1)},
        {"short line in the middle", cp932({good.at(0), QStringLiteral("1003"), good.at(1)}), badAt(2)},
        {"empty line in the middle", cp932({good.at(0), QString(), good.at(1)}), badAt(2)},
        {"empty file", QByteArray(), kBad},
        {"only blank lines", QByteArray("\r\n\r\n"), kBad},
        {"empty student number", cp932({good.at(0), QStringLiteral(",名無し")}), badAt(2, kNoNumber)},
        {"control characters in the number", QByteArray("1001,A\r\n9000009\x01\x1b,B\r\n"), badAt(2, kControlInNumber)},
        {"a TAB after the number", cp932({QStringLiteral("9000009\t,B")}), badAt(1, kControlInNumber)},
        {"DEL in the number", QByteArray("90\x7f,B\r\n"), badAt(1, kControlInNumber)},
        {"a number one longer than its column", cp932({good.at(0), QString(256, u'9') + QStringLiteral(",B")}),
         badAt(2, kLongNumber)},
        {"a 1 MiB number", cp932({kMiBOfDigits + QStringLiteral(",B")}), badAt(1, kLongNumber)},
    };
    for (const BrokenCase& c : cases) {
        // Cleared so each case is checked for exactly its own message.
        dialogs.messages.clear();
        EXPECT_EQ(import(c.bytes), ImportEnd::Refused) << c.fault;
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.fault;
        EXPECT_EQ(students(), QStringList{QStringLiteral("1001|旧名|ｷｭｳ|~|~|~|~|~|~|~")}) << c.fault;
    }
}

TEST_P(FullImportTest, AFailureWhileStoringLeavesEveryStudentAsBefore)
{
    addStudent({"1001", "旧名"});
    // Makes storing the third line's student (1003) fail after the lines before it were taken.
    failOnInsert(ctx.master, QStringLiteral("学生マスター"), QStringLiteral("Gno"), QStringLiteral("1003"),
                 QStringLiteral("fail_student"));
    EXPECT_EQ(import(cp932({QStringLiteral("1001,新名"), QStringLiteral("1002,A"), QStringLiteral("1003,B")})),
              ImportEnd::Refused);
    // Exactly one message, and not the success one.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_NE(dialogs.messages.first(), kDone);
    // The update of 1001 from the first line does not survive either: the store is all or nothing.
    EXPECT_EQ(students(), QStringList{QStringLiteral("1001|旧名|~|~|~|~|~|~|~|~")});
}

TEST_P(FullImportTest, NoFileNameOrAnUnreadableFileIsTold)
{
    // An empty name is reported before any file is opened; a missing file is refused with the
    // unreadable-file message.
    EXPECT_EQ(pupilload::ImportStudentsFull(ctx, QString()), ImportEnd::NoFileName);
    EXPECT_EQ(pupilload::ImportStudentsFull(ctx, folder.filePath(QStringLiteral("missing.txt"))), ImportEnd::Refused);
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("学生データを指定してください"),
                                             QStringLiteral("学生データが読めません。ファイルを確認してください")}));
}

VELMORA_ON_BOTH_ENGINES(FullImportTest);

// ---- Simple import ----

class SimpleImportTest : public PupilloadTest {
protected:
    void SetUp() override
    {
        PupilloadTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // 1001 has a spare field and a KA score; 1009 has KA and EN scores, so a subject not named
        // by the import can be checked.
        addStudent({"1001", "旧名", "ｷｭｳ", "旧"});
        addStudent({"1009", "居残り"});
        addRegistration(QStringLiteral("1001"), QStringLiteral("KA"), 80);
        addRegistration(QStringLiteral("1009"), QStringLiteral("KA"), 70);
        addRegistration(QStringLiteral("1009"), QStringLiteral("EN"), 60);
    }
    // Defaults to UTF-16 and the subject picked as "KA-化学"; the code before "-" is the subject
    // used.
    ImportEnd import(const QByteArray& bytes, TextEncoding encoding = TextEncoding::Utf16LE,
                     const QString& picker = QStringLiteral("KA-化学"))
    {
        return pupilload::ImportStudentsSimple(ctx, writeFile(QStringLiteral("simple.txt"), bytes), picker, encoding);
    }
    // Snapshots of the setup data that every refused import must leave in place.
    const QStringList kStudentsBefore = {QStringLiteral("1001|旧名|ｷｭｳ|旧|~|~|~|~|~|~"),
                                         QStringLiteral("1009|居残り|~|~|~|~|~|~|~|~")};
    const QStringList kRegistrationsBefore = {QStringLiteral("1001|KA|80"), QStringLiteral("1009|EN|60"),
                                              QStringLiteral("1009|KA|70")};
};

TEST_P(SimpleImportTest, TheFileReplacesTheSubjectsRegistrationsAndKeepsNamesWhole)
{
    // The first line has no number and is taken as a heading. 1001's second line wins for name and
    // spare field (A2) but registers once. 1003's fourth field is dropped.
    const ImportEnd end = import(utf16({
        QStringLiteral("\"学籍番号\",\"氏名\",\"予備\""), // a heading
        QStringLiteral("\"1001\",\"山田 太郎\",\"A1\""),
        QStringLiteral("1002,鈴木"),                       // the last characters are part of the name
        QStringLiteral("1003,田中,AB,余分"),               // a spare field of two characters is kept
        QStringLiteral("1001,山田 太郎,A2"),               // listed twice: registered once
    }));
    EXPECT_EQ(end, ImportEnd::Finished);
    EXPECT_EQ(dialogs.messages, QStringList{kDone});
    // Columns the simple import does not read, such as 1001's kana, stay as stored.
    EXPECT_EQ(students(), (QStringList{QStringLiteral("1001|山田 太郎|ｷｭｳ|A2|~|~|~|~|~|~"),
                                       QStringLiteral("1002|鈴木|~|~|~|~|~|~|~|~"),
                                       QStringLiteral("1003|田中|~|AB|~|~|~|~|~|~"),
                                       QStringLiteral("1009|居残り|~|~|~|~|~|~|~|~")}));
    // 1001 is still listed and keeps his score; 1009 is not and loses the subject; the other subject is untouched.
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral("1001|KA|80"), QStringLiteral("1002|KA|~"),
                                            QStringLiteral("1003|KA|~"), QStringLiteral("1009|EN|60")}));
}

TEST_P(SimpleImportTest, StudentsStillListedKeepTheirRegistrationAndScore)
{
    addStudent({"1010", "三人目"});
    addRegistration(QStringLiteral("1010"), QStringLiteral("KA"), 90);
    EXPECT_EQ(import(utf16({QStringLiteral("1001,山田"), QStringLiteral("1010,三人目"), QStringLiteral("1002,新入")})),
              ImportEnd::Finished);
    // A student listed again keeps his score rather than getting a new, empty registration.
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral("1001|KA|80"), QStringLiteral("1002|KA|~"),
                                            QStringLiteral("1009|EN|60"), QStringLiteral("1010|KA|90")}));
}

TEST_P(SimpleImportTest, ANewStudentListedTwiceGetsWhatBothLinesGiveTheLaterLineLast)
{
    EXPECT_EQ(import(utf16({QStringLiteral("1004,田中,AB"), QStringLiteral("1001,新名"), QStringLiteral("1004,田中 花子")})),
              ImportEnd::Finished);
    // The later 1004 line sets the fuller name, but its missing spare field does not erase the AB
    // the earlier line gave.
    EXPECT_EQ(students(), (QStringList{QStringLiteral("1001|新名|ｷｭｳ|旧|~|~|~|~|~|~"),
                                       QStringLiteral("1004|田中 花子|~|AB|~|~|~|~|~|~"),
                                       QStringLiteral("1009|居残り|~|~|~|~|~|~|~|~")}));
    EXPECT_EQ(registrations(), (QStringList{QStringLiteral("1001|KA|80"), QStringLiteral("1004|KA|~"),
                                            QStringLiteral("1009|EN|60")}));
}

TEST_P(SimpleImportTest, SjisReadsTheCodePageAndATypedCodeIsTakenWhole)
{
    // "ZZ" has no "-", so the whole text is used as the code; KA's registrations are not replaced.
    EXPECT_EQ(import(cp932({QStringLiteral("1004,髙橋 ①")}), TextEncoding::Cp932, QStringLiteral("ZZ")), ImportEnd::Finished);
    EXPECT_EQ(students().at(1), QStringLiteral("1004|髙橋 ①|~|~|~|~|~|~|~|~"));
    EXPECT_TRUE(registrations().contains(QStringLiteral("1004|ZZ|~")));
    EXPECT_TRUE(registrations().contains(QStringLiteral("1001|KA|80")));
}

TEST_P(SimpleImportTest, ABrokenFileIsRefusedWithItsLineAndNothingChanges)
{
    const QStringList good = {QStringLiteral("1001,山田,A"), QStringLiteral("1002,鈴木"), QStringLiteral("1003,田中")};
    const BrokenCase cases[] = {
        {"CP932 file read as UTF-16", cp932(good), badAt(1, kNotUtf16)},
        {"UTF-8 file read as UTF-16", utf8(good), badAt(1, kNotUtf16)},
        {"lone surrogate", utf16Units({u'1', u'0', u'0', u'1', u',', u'A', u'\n', u'1', u'0', u'0', u'2', u',', 0xD800,
                                       u'x', u'\n'}),
         badAt(2, kNotUtf16)},
        {"CR-only line ends", utf16Units({u'1', u'0', u'0', u'1', u',', u'A', u'\r', u'1', u'0', u'0', u'2', u',', u'B',
                                          u'\r'}),
         badAt(1, kCarriageReturn)},
        {"tab-separated", utf16(importfiles::tabSeparated(good)), badAt(2)},
        {"one tab-separated line", utf16({QStringLiteral("1001\t山田")}), kBad},
        {"short line in the middle", utf16({good.at(0), QStringLiteral("1004"), good.at(2)}), badAt(2)},
        {"text where a number belongs", utf16({good.at(0), QStringLiteral("abc,名前"), good.at(2)}), badAt(2)},
        {"empty line before more lines", utf16({good.at(0), QString(), good.at(2)}), badAt(2)},
        {"empty file", QByteArray(), kBad},
        {"only a byte-order mark", QByteArray("\xFF\xFE"), kBad},
        {"empty first line", utf16({QString(), good.at(0)}), badAt(1)},
        {"only a heading", utf16({QStringLiteral("番号,氏名")}), kBad},
        {"a TAB after the number", utf16({good.at(0), QStringLiteral("9000009\t,B")}), badAt(2, kControlInNumber)},
        {"a form feed before the number", utf16({QStringLiteral("\f1001,A")}), badAt(1, kControlInNumber)},
        {"a number one longer than its column", utf16({good.at(0), QString(256, u'9') + QStringLiteral(",B")}),
         badAt(2, kLongNumber)},
        {"a 1 MiB number", utf16({kMiBOfDigits + QStringLiteral(",B")}), badAt(1, kLongNumber)},
    };
    for (const BrokenCase& c : cases) {
        // Cleared so each case is checked for exactly its own message.
        dialogs.messages.clear();
        EXPECT_EQ(import(c.bytes), ImportEnd::Refused) << c.fault;
        EXPECT_EQ(dialogs.messages, QStringList{c.message}) << c.fault;
        EXPECT_EQ(students(), kStudentsBefore) << c.fault;
        EXPECT_EQ(registrations(), kRegistrationsBefore) << c.fault;
    }
}

TEST_P(SimpleImportTest, AFailureWhileRegisteringLeavesStudentsAndRegistrationsAsBefore)
{
    // Makes the registration of 1002 fail after 1001 was already renamed in the student table.
    failOnInsert(ctx.attendance, QStringLiteral("履修データ"), QStringLiteral("Gno"), QStringLiteral("1002"),
                 QStringLiteral("fail_registration"));
    EXPECT_EQ(import(utf16({QStringLiteral("1001,新名"), QStringLiteral("1002,鈴木")})), ImportEnd::Refused);
    // The rename of 1001 is gone too, so both tables stay at the setup state.
    EXPECT_EQ(students(), kStudentsBefore);
    EXPECT_EQ(registrations(), kRegistrationsBefore);
}

TEST_P(SimpleImportTest, MissingFileNameOrSubjectIsToldBeforeTheFileIsRead)
{
    // The checks run in order: file name, then subject code, then reading the file.
    EXPECT_EQ(pupilload::ImportStudentsSimple(ctx, QString(), QStringLiteral("KA-化学"), TextEncoding::Utf16LE),
              ImportEnd::NoFileName);
    EXPECT_EQ(import(utf16({QStringLiteral("1001,A")}), TextEncoding::Utf16LE, QString()), ImportEnd::NoSubject);
    // The text before "-" is empty here, so there is no subject code.
    EXPECT_EQ(import(utf16({QStringLiteral("1001,A")}), TextEncoding::Utf16LE, QStringLiteral("-化学")), ImportEnd::NoSubject);
    EXPECT_EQ(pupilload::ImportStudentsSimple(ctx, folder.filePath(QStringLiteral("missing.txt")), QStringLiteral("KA-化学"),
                                              TextEncoding::Utf16LE),
              ImportEnd::Refused);
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("学生データを指定してください"),
                                             QStringLiteral("科目を選択してください"), QStringLiteral("科目を選択してください"),
                                             QStringLiteral("学生データが読めません。ファイルを確認してください")}));
    // None of the refused calls touched a registration.
    EXPECT_EQ(registrations(), kRegistrationsBefore);
}

// Instantiates the parameterized suite so its TEST_P cases run.
VELMORA_ON_BOTH_ENGINES(SimpleImportTest);
