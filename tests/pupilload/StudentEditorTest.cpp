/*
 * Tests the student-master routines without windows: SaveStudent in new-entry and edit modes,
 * DeleteStudent with its confirmation, and the spare-field caption kept in the 期 table. A
 * confirmation is answered by pushing onto dialogs.answers before the call, and refusals are
 * checked through dialogs.messages and the table contents.
 */
#include "PupilloadFixture.h"
#include "routines/StudentMaster.h"

using pupilload::SaveEnd;
using pupilload::StudentRecord;

class StudentMasterTest : public PupilloadTest {
protected:
    // Fills only the number, a fixed name and the grade; every other field stays empty, so an
    // edit-mode save empties those columns.
    static StudentRecord record(const QString& gno, const QString& gakunen)
    {
        StudentRecord student;
        student.gno = gno;
        student.gname = QStringLiteral("名前");
        student.gakunen = gakunen;
        return student;
    }
};

TEST_P(StudentMasterTest, OnlyTheGradeNinetyNineItselfDropsRegistrationsOnSaveAndDelete)
{
    struct Case {
        const char* grade;
        bool teacher;
    };
    // Only the exact text "99" counts as a teacher; a leading blank, a leading zero, "9" and an
    // empty grade all keep registrations.
    const Case cases[] = {{"99", true}, {" 99", false}, {"099", false}, {"9", false}, {"", false}};
    int n = 0;
    for (const Case& c : cases) {
        // Each case gets its own numbers (2001/3001 up to 2005/3005) so rows left by earlier cases
        // cannot disturb the counts.
        const QString saved = QStringLiteral("200%1").arg(++n);
        const QString deleted = QStringLiteral("300%1").arg(n);
        // Stored before as a student with registrations in two subjects.
        addStudent({saved, QStringLiteral("前"), QString(), QString(), QString(), QString(), QString(), QStringLiteral("1")});
        addStudent({deleted, QStringLiteral("前")});
        for (const QString& gno : {saved, deleted})
            for (const QString& subject : {QStringLiteral("KA"), QStringLiteral("EN")})
                addRegistration(gno, subject);

        // The last argument false selects edit mode, overwriting the stored student.
        EXPECT_EQ(pupilload::SaveStudent(ctx, record(saved, QString::fromUtf8(c.grade)), false), SaveEnd::Saved);
        // DeleteStudent asks first, so the Yes answer is queued before the call.
        dialogs.answers.push_back(platform::Answer::Yes);
        // The grade is passed in by the caller, not read from the stored row.
        EXPECT_TRUE(pupilload::DeleteStudent(ctx, deleted, QString::fromUtf8(c.grade)));

        // A teacher loses both registrations, anyone else keeps both.
        const int expected = c.teacher ? 0 : 2;
        EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ?"), {saved}), expected)
            << "saved with grade '" << c.grade << "'";
        EXPECT_EQ(count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ?"), {deleted}), expected)
            << "deleted with grade '" << c.grade << "'";
        // The student row goes away whatever the grade.
        EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 学生マスター WHERE Gno = ?"), {deleted}), 0);
    }
    // One confirmation question per delete, five in all.
    EXPECT_EQ(dialogs.questions.size(), std::size(cases));
    EXPECT_EQ(dialogs.questions.first(), QStringLiteral("本当に削除しますか"));
}

TEST_P(StudentMasterTest, SaveAddsRefusesATakenNumberInNewEntryAndOverwritesInEdit)
{
    addStudent({"1001", "旧名", "ｷｭｳ", "Y", "s@x", "p1@x", "p2@x", "2", "F", "D"});
    // In new-entry mode an empty number is refused before anything is written.
    EXPECT_EQ(pupilload::SaveStudent(ctx, record(QString(), QString()), true), SaveEnd::NoNumber);
    EXPECT_EQ(pupilload::SaveStudent(ctx, record(QStringLiteral("1001"), QString()), true), SaveEnd::NumberTaken);
    // The refused save left every column of 1001 as it was.
    EXPECT_EQ(students().first(), QStringLiteral("1001|旧名|ｷｭｳ|Y|s@x|p1@x|p2@x|2|F|D"));

    // Edit mode writes all nine columns from the boxes: an emptied box empties its column.
    EXPECT_EQ(pupilload::SaveStudent(ctx, record(QStringLiteral("1001"), QStringLiteral("3")), false), SaveEnd::Saved);
    StudentRecord added{QStringLiteral("1002"), QStringLiteral("新"), QStringLiteral("ｼﾝ"), QStringLiteral("予"),
                        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("1"),
                        QStringLiteral("G"), QStringLiteral("K")};
    EXPECT_EQ(pupilload::SaveStudent(ctx, added, true), SaveEnd::Saved);
    // 1001 now holds only the record's name and grade 3; the other columns are empty strings, not
    // Null.
    EXPECT_EQ(students(), (QStringList{QStringLiteral("1001|名前||||||3||"), QStringLiteral("1002|新|ｼﾝ|予|a|b|c|1|G|K")}));
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("学籍番号を入力してください"),
                                             QStringLiteral("このコードは登録済みです。")}));
}

TEST_P(StudentMasterTest, ADeleteAnsweredNoChangesNothing)
{
    addStudent({"1001", "名"});
    addRegistration(QStringLiteral("1001"), QStringLiteral("KA"));
    dialogs.answers.push_back(platform::Answer::No);
    // Refusing the question returns false even for a teacher's grade, and neither table changes.
    EXPECT_FALSE(pupilload::DeleteStudent(ctx, QStringLiteral("1001"), QStringLiteral("99")));
    EXPECT_EQ(students().size(), 1);
    EXPECT_EQ(registrations().size(), 1);
}

TEST_P(StudentMasterTest, TheSpareCaptionDefaultsToYobiAndNeedsTheSettingsRow)
{
    // With the caption column empty, the default caption is read.
    EXPECT_EQ(pupilload::readSpareFieldCaption(ctx.master), QStringLiteral("予備"));
    EXPECT_TRUE(pupilload::StoreSpareFieldCaption(ctx.master, QStringLiteral("クラス")));
    EXPECT_EQ(pupilload::readSpareFieldCaption(ctx.master), QStringLiteral("クラス"));
    // Storing an empty caption brings the default back and leaves the single settings row with
    // yobin = ''.
    EXPECT_TRUE(pupilload::StoreSpareFieldCaption(ctx.master, QString()));
    EXPECT_EQ(pupilload::readSpareFieldCaption(ctx.master), QStringLiteral("予備"));
    EXPECT_EQ(count(ctx.master, QStringLiteral("SELECT COUNT(*) FROM 期 WHERE yobin = ''")), 1);

    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    // With no settings row, reading gives no value and storing fails; each shows one of the two
    // expected messages.
    EXPECT_EQ(pupilload::readSpareFieldCaption(ctx.master), std::nullopt);
    EXPECT_FALSE(pupilload::StoreSpareFieldCaption(ctx.master, QStringLiteral("X")));
    EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("初期設定ファイルがありません"), QStringLiteral("error 1001")}));
}

// Instantiates the parameterized suite so its TEST_P cases run.
VELMORA_ON_BOTH_ENGINES(StudentMasterTest);
