// The student look-up every program shares (name, teacher grade) and the subject code of a picker text.
#include "TestDatabases.h"
#include "common/StudentLookup.h"
#include "common/StudentNames.h"
#include "common/SubjectPicker.h"
#include <gtest/gtest.h>

// The code is everything before the first '-', blanks included. A text without a dash is its own
// code, and a leading dash gives the empty code.
TEST(SubjectPicker, CodeIsTheTextBeforeTheFirstDash)
{
    const std::pair<const char*, const char*> cases[] = {
        {"K01-国語", "K01"}, {"K-1-数学-Ⅰ", "K"}, {"K02-", "K02"}, {"-無名", ""},
        {"K03", "K03"},      {"", ""},            {" K01 -国語", " K01 "}, // blanks are part of the code
    };
    for (const auto& [text, code] : cases)
        EXPECT_EQ(common::subjectCodeOf(QString::fromUtf8(text)), QString::fromUtf8(code)) << text;
}

class StudentLookupTest : public DbTest {};

// gakunen is compared whole, the same way by every program: only "99" itself is a teacher.
TEST_P(StudentLookupTest, OnlyTheGradeNinetyNineItselfIsATeacher)
{
    // A QVariant so that case 1007 can store NULL in gakunen, not only texts.
    struct Case {
        const char* number;
        QVariant grade;
        bool teacher;
    };
    const Case cases[] = {
        {"1001", QStringLiteral("99"), true},   {"1002", QStringLiteral(" 99"), false},
        {"1003", QStringLiteral("99 "), false}, {"1004", QStringLiteral("099"), false},
        {"1005", QStringLiteral("9"), false},   {"1006", QStringLiteral(""), false},
        {"1007", QVariant(QMetaType::fromType<QString>()), false},
    };
    for (const Case& c : cases)
        sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname, gakunen) VALUES (?, ?, ?)"),
            {QString::fromLatin1(c.number), QStringLiteral("名前") + QString::fromLatin1(c.number), c.grade});
    // Loaded once after all inserts; each case then checks that the bulk look-up and the single
    // look-up agree on the teacher flag.
    const QHash<QString, common::StudentRecord> all = common::lookupAllStudents(ctx.master);
    for (const Case& c : cases) {
        const QString number = QString::fromLatin1(c.number);
        const std::optional<common::StudentRecord> student = common::lookupStudent(ctx.master, number);
        ASSERT_TRUE(student) << c.number;
        EXPECT_EQ(student->isTeacher(), c.teacher) << c.number;
        EXPECT_EQ(all.value(number).isTeacher(), c.teacher) << c.number;
        // For a known number StudentNames gives exactly the name lookupStudent found.
        EXPECT_EQ(common::StudentNames(ctx.master).nameOf(number), student->name);
    }
    // An unknown number gives no record and no name from the two look-ups, while StudentNames
    // returns its kMissingStudentName text instead of failing.
    EXPECT_FALSE(common::lookupStudent(ctx.master, QStringLiteral("9999")));
    EXPECT_EQ(common::findStudentName(ctx.master, QStringLiteral("9999")), std::nullopt);
    EXPECT_EQ(common::StudentNames(ctx.master).nameOf(QStringLiteral("9999")), common::kMissingStudentName);
}

VELMORA_ON_BOTH_ENGINES(StudentLookupTest);
