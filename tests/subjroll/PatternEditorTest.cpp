/*
 * Drives the pattern editor through its boxes and buttons, then checks the 外部出力パターン table, the
 * messages shown and where the focus lands. The fixture stores pattern 5 next to the standard
 * pattern 1 and sets the 期 yobin caption. open() puts a number into state.selectedPatternNo before
 * showPatternEditor reads it. boxes() joins the ten boxes with '|' in the same column order as
 * kStandardRow, kPattern5 and patternRows(), so box contents and stored rows compare as one
 * string.
 */
#include "SubjrollFixture.h"
#include "windows/Navigation.h"
#include <QLabel>

using namespace subjroll;

namespace {
// Both rows follow the order pt_no, pt_name, pt_0 to pt_4, pt_h1 to pt_h3, the same order boxes()
// and patternRows() use.
const QString kStandardRow = QStringLiteral("1|標準|欠席|出席|遅刻|早退|遅早|学籍番号|氏名|備考");
const QString kPattern5 = QStringLiteral("5|五|x|o|l|e|b|番号|名前|組");
} // namespace

// The editor opened on a pattern, with pattern 5 stored besides the standard one.
class PatternEditorTest : public SubjrollTest {
protected:
    // Returns early when the base setup was skipped or failed, so the inserts run only on a
    // fixture that came up. The yobin value set here is the fpt_h3n caption checked below.
    void SetUp() override
    {
        SubjrollTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sql(ctx.master,
            QStringLiteral("INSERT INTO 外部出力パターン (pt_no, pt_name, pt_0, pt_1, pt_2, pt_3, pt_4, pt_h1, pt_h2, pt_h3)"
                           " VALUES (5, '五', 'x', 'o', 'l', 'e', 'b', '番号', '名前', '組')"));
        sql(ctx.master, QStringLiteral("UPDATE 期 SET yobin = ?"), {QStringLiteral("クラス")});
    }
    QWidget* open(int number)
    {
        // The editor takes its starting pattern from the shared state, so the number has to be set
        // before the window is shown.
        state.selectedPatternNo = number;
        window = showPatternEditor(state);
        return window;
    }
    QString text(const char* box) { return control<QLineEdit>(window, box)->text(); }
    void setText(const char* box, const QString& value) { control<QLineEdit>(window, box)->setText(value); }
    // In these tests it is hidden on the standard pattern 1 and shown on 5 and 7.
    bool deleteShown() { return control<QPushButton>(window, "bt_del")->isVisible(); }
    QString boxes()
    {
        QStringList texts;
        for (const char* box : {"fpt_no", "fpt_name", "fpt_0", "fpt_1", "fpt_2", "fpt_3", "fpt_4", "fpt_h1", "fpt_h2", "fpt_h3"})
            texts << text(box);
        return texts.join(u'|');
    }

    QWidget* window = nullptr;
};

TEST_P(PatternEditorTest, OpenedOnTheStandardPatternItShowsItWithoutDeleteAndRefusesEverySpellingOfOne)
{
    open(1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("パーターン追加"));
    EXPECT_EQ(control<QPushButton>(window, "bt_koushi")->text(), QStringLiteral("更新 "));
    EXPECT_EQ(control<QLabel>(window, "fpt_h3n")->text(), QStringLiteral("クラス"));
    EXPECT_EQ(boxes(), kStandardRow);
    EXPECT_FALSE(deleteShown());

    // Each spelling stands for 1, so both buttons refuse it with the same message and put the
    // focus back on fpt_no. The final row check proves nothing was stored or deleted.
    for (const char* number : {"1", "01", "1.0", " 1 "}) {
        SCOPED_TRACE(number);
        dialogs.messages.clear();
        setText("fpt_no", number);
        click(window, "bt_koushi");
        click(window, "bt_del");
        EXPECT_EQ(dialogs.messages, (QStringList{QStringLiteral("標準は変更できません"), QStringLiteral("標準は変更できません")}));
        EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, "fpt_no"));
    }
    EXPECT_EQ(patternRows(), (QStringList{kStandardRow, kPattern5}));
}

TEST_P(PatternEditorTest, ANewNumberTakesTheDefaultHeadingsAndIsAddedThenListedByNumber)
{
    open(1);
    // 7 is not stored, so the delete button appears, the boxes are emptied except for the default
    // headings, and focus moves on to the name.
    typeEnter(window, "fpt_no", QStringLiteral("7"));
    EXPECT_TRUE(deleteShown());
    EXPECT_EQ(boxes(), QStringLiteral("7|||||||学籍番号|氏名|備考"));
    EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, "fpt_name"));

    // Enter walks down the name and the texts to 更新.
    QTest::keyClick(control<QLineEdit>(window, "fpt_name"), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, "fpt_0"));
    QTest::keyClick(control<QLineEdit>(window, "fpt_4"), Qt::Key_Return);
    EXPECT_EQ(window->focusWidget(), control<QPushButton>(window, "bt_koushi"));

    click(window, "bt_koushi");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("更新しました")});
    // patternRows() is ordered by number, so the new pattern 7 comes after 1 and 5.
    EXPECT_EQ(patternRows().last(), QStringLiteral("7|||||||学籍番号|氏名|備考"));
    // The headings stay for the next pattern; the rest is emptied.
    EXPECT_EQ(boxes(), QStringLiteral("|||||||学籍番号|氏名|備考"));

    // A stored pattern is changed in place.
    typeEnter(window, "fpt_no", QStringLiteral("5"));
    EXPECT_EQ(boxes(), kPattern5);
    setText("fpt_name", QStringLiteral("五改"));
    click(window, "bt_koushi");
    EXPECT_EQ(patternRows(), (QStringList{kStandardRow, QStringLiteral("5|五改|x|o|l|e|b|番号|名前|組"),
                                          QStringLiteral("7|||||||学籍番号|氏名|備考")}));
}

TEST_P(PatternEditorTest, SaveAndLookupRefuseWhatIsNoPatternNumberOrLacksAHeading)
{
    open(5);
    struct Case {
        QString number;
        const char* emptyHeading;
        QString message;
        const char* focus;
    };
    // The first three numbers are refused before the headings are looked at. The two 6 cases have
    // a valid number and fail only on the emptied heading, which then takes the focus.
    const Case cases[] = {
        {QString(), nullptr, QStringLiteral("パターン№は数字で入力してください"), "fpt_no"},
        {QStringLiteral("abc"), nullptr, QStringLiteral("パターン№は数字で入力してください"), "fpt_no"},
        {QStringLiteral("6.5"), nullptr, QStringLiteral("パターン№は数字で入力してください"), "fpt_no"},
        {QStringLiteral("6"), "fpt_h1", QStringLiteral("項目名は必ず入力してください"), "fpt_h1"},
        {QStringLiteral("6"), "fpt_h3", QStringLiteral("項目名は必ず入力してください"), "fpt_h3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number.toStdString());
        dialogs.messages.clear();
        // Refilled every round so that only the case's own heading is empty.
        for (const char* box : {"fpt_h1", "fpt_h2", "fpt_h3"})
            setText(box, QStringLiteral("見出し"));
        if (c.emptyHeading)
            setText(c.emptyHeading, QString());
        setText("fpt_no", c.number);
        click(window, "bt_koushi");
        EXPECT_EQ(dialogs.messages, QStringList{c.message});
        EXPECT_EQ(window->focusWidget(), control<QLineEdit>(window, c.focus));
    }
    // No case stored anything, so pattern 6 was never added.
    EXPECT_EQ(patternRows(), (QStringList{kStandardRow, kPattern5}));

    dialogs.messages.clear();
    // An empty number on Enter raises no message, so the single message comes from the abc entry.
    typeEnter(window, "fpt_no", QString());
    typeEnter(window, "fpt_no", QStringLiteral("abc"));
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("バターン№は、数字です")});
}

TEST_P(PatternEditorTest, DeleteSaysDeletedOnlyWhenAPatternWentAway)
{
    open(5);
    EXPECT_TRUE(deleteShown());
    click(window, "bt_del");
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("削除しました")});
    EXPECT_EQ(patternRows(), QStringList{kStandardRow});
    // The deleted pattern's headings stay in their boxes while everything else is emptied.
    EXPECT_EQ(boxes(), QStringLiteral("|||||||番号|名前|組"));

    dialogs.messages.clear();
    setText("fpt_no", QStringLiteral("5"));
    click(window, "bt_del");
    // A second delete of the same number finds nothing, says so and keeps the typed number.
    EXPECT_EQ(dialogs.messages, QStringList{QStringLiteral("該当するパターンはありません")});
    EXPECT_EQ(text("fpt_no"), QStringLiteral("5"));
    EXPECT_EQ(patternRows(), QStringList{kStandardRow});
}

TEST_P(PatternEditorTest, AnEmptyStoredHeadingLeavesItsBoxAndTheCaptionFollowsTheSettings)
{
    // Pattern 1 now stores NULL for its name and for its second heading.
    sql(ctx.master, QStringLiteral("UPDATE 外部出力パターン SET pt_h2 = NULL, pt_name = NULL WHERE pt_no = 1"));
    open(5);
    typeEnter(window, "fpt_no", QStringLiteral("1"));
    EXPECT_FALSE(deleteShown());
    // The NULL name empties its box, but the NULL heading leaves 名前 from pattern 5 in fpt_h2.
    EXPECT_EQ(boxes(), QStringLiteral("1||欠席|出席|遅刻|早退|遅早|学籍番号|名前|備考"));

    // With no 期 row the caption falls back to 予備; the editor reads it again when a number is
    // entered.
    sql(ctx.master, QStringLiteral("DELETE FROM 期"));
    typeEnter(window, "fpt_no", QStringLiteral("5"));
    EXPECT_EQ(control<QLabel>(window, "fpt_h3n")->text(), QStringLiteral("予備"));
    EXPECT_TRUE(deleteShown());
}

VELMORA_ON_BOTH_ENGINES(PatternEditorTest);
