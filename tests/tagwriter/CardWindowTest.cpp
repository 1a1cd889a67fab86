// frmForm1 offscreen: controls found by name, clicked, with the exact texts.
#include "TagwriterFixture.h"
#include "WindowTesting.h"
#include "windows/CardWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <gtest/gtest.h>

using namespace tagwriter;

namespace {

// Drives the real frmForm1 through startTagwriter with its own AppContext, reaching controls by
// objectName and pressing them with QTest, so each step runs the window's own slots.
class CardWindowTest : public TagwriterTest {
protected:
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        // Replaced only after every window is closed, so no window still holds the context it was
        // opened with when the next test starts.
        program = common::AppContext();
        TagwriterTest::TearDown();
    }
    void open()
    {
        // A QPointer clears itself when the window is deleted, which is what closed() reads.
        window = startTagwriter(program);
        ASSERT_FALSE(window.isNull());
    }
    QLineEdit* box(const char* name) { return window->findChild<QLineEdit*>(name); }
    // A label of that name wins over a button, and a button over a line edit.
    QString text(const char* name)
    {
        if (auto* label = window->findChild<QLabel*>(name))
            return label->text();
        if (auto* button = window->findChild<QPushButton*>(name))
            return button->text();
        return box(name)->text();
    }
    void click(const char* name) { QTest::mouseClick(window->findChild<QPushButton*>(name), Qt::LeftButton); }
    void enter(const char* name, const QString& typed)
    {
        // Focus comes before the text and the Return key, so the key reaches that box's Enter
        // handling as a typed one would.
        box(name)->setFocus();
        box(name)->setText(typed);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    bool closed()
    {
        // Windows closed with deleteLater are only destroyed once deferred deletes are delivered;
        // without this the pointer would still be set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return window.isNull();
    }

    common::AppContext program;
    QPointer<CardWindow> window;
};

} // namespace

TEST_P(CardWindowTest, CheckLookUpAndRegisterOneCard)
{
    open();
    EXPECT_EQ(window->objectName(), "frmForm1");
    EXPECT_EQ(window->windowTitle(), "カード登録");
    const std::vector<std::pair<const char*, const char*>> captions = {
        {"Label8", "カード確認・登録"}, {"Label3", "連続発行"}, {"Label5", "1枚単位発行"},
        {"Label9", "登録する学生の学籍番号を入力してください"}};
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(window->findChild<QLabel*>(name)->text(), caption) << name;
    for (const auto& [name, caption] : std::vector<std::pair<const char*, const char*>>{
             {"Command2", "カードチェック"}, {"Command3", "カード登録"}, {"Command4", "終了"}, {"Command5", "カード登録"}})
        EXPECT_EQ(window->findChild<QPushButton*>(name)->text(), caption) << name;

    click("Command3");
    EXPECT_EQ(dialogs.messages, QStringList{"先にカードチェックをしてください"});
    EXPECT_EQ(window->focusWidget(), window->findChild<QPushButton*>("Command2"));

    sim.putTag(QByteArray::fromHex("123456789ABC04E0"));
    click("Command2");
    // The UID bytes 12 34 56 78 9A BC 04 E0 show last byte first, each hex pair followed by a
    // space.
    EXPECT_EQ(text("Gcuid"), "E0 04 BC 9A 78 56 34 12 ");
    EXPECT_EQ(window->focusWidget(), box("Gno"));

    enter("Gno", "0000000999");
    EXPECT_EQ(dialogs.messages.value(1), "正しいクラス、番号を入力してください");
    EXPECT_EQ(window->focusWidget(), box("Gno"));
    enter("Gno", "2024000123");
    EXPECT_EQ(text("Gna"), "江藤さくら");
    EXPECT_EQ(window->focusWidget(), window->findChild<QPushButton*>("Command3"));

    click("Command3");
    EXPECT_EQ(guidOf("2024000123"), "E0 04 BC 9A 78 56 34 12 ");
    EXPECT_EQ(text("Gcuid") + text("Gno") + text("Gna"), "");
    click("Command2");
    // The number read back from the card carries two trailing spaces.
    EXPECT_EQ(text("Gcno"), "2024000123  ");
    EXPECT_EQ(dialogs.messages.size(), 2);
}

TEST_P(CardWindowTest, TheContinuousIssueRunsOnItsTimer)
{
    open();
    auto* timer = window->findChild<QTimer*>("Timer1");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);

    // An empty first number is filled with 0000000000, the first student.
    enter("FGno", "");
    EXPECT_EQ(text("FGno"), "0000000000");
    EXPECT_EQ(text("FGname"), "最初");
    enter("TGno", "0000000200");
    EXPECT_EQ(text("TGname"), "井上花子");
    sim.putTag(kUidA);
    click("Command5");
    EXPECT_TRUE(timer->isActive());

    // Called directly, so the test does not wait a second per tick.
    window->runIssueStep(); // the tick
    EXPECT_EQ(guidOf("0000000100"), kUidTextA);
    EXPECT_EQ(text("Command5"), "キャンセル");
    EXPECT_TRUE(timer->isActive());
    window->runIssueStep();
    EXPECT_EQ(text("Text1"), "学籍=0000000200 氏名=井上花子 のカードをセットしてください");

    click("Command5");
    EXPECT_EQ(text("Command5"), "登録");
    EXPECT_EQ(text("Text1"), "");
    EXPECT_FALSE(timer->isActive());

    // A number that is not found empties the box; Command5 then reports in Text1 and not in a
    // dialog.
    enter("FGno", "x");
    EXPECT_EQ(text("FGno"), "");
    click("Command5");
    EXPECT_EQ(text("Text1"), "学籍番号を指定してください");
    EXPECT_EQ(window->focusWidget(), box("FGno"));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_P(CardWindowTest, EndingTheWindow)
{
    // 終了, and closing by the frame: the launcher, then the window closes.
    open();
    click("Command4");
    EXPECT_EQ(starter.started, QStringList{"menu"});
    EXPECT_TRUE(closed());
    open();
    windowtesting::closeByFrame(window);
    EXPECT_EQ(starter.started, (QStringList{"menu", "menu"}));
    EXPECT_TRUE(closed());
    // Leaves one "menu", so the next expectation of two proves that an unreachable reader also
    // starts the launcher once.
    starter.started.removeLast();

    // A reader that cannot be reached: its message, the launcher, and the end.
    writeSetting(QStringLiteral("127.0.0.1:%1").arg(freeLocalPort()));
    open();
    click("Command2");
    EXPECT_EQ(dialogs.messages, QStringList{"シリアルポートのオープンに失敗しました\n環境を確認してください"});
    EXPECT_EQ(starter.started, (QStringList{"menu", "menu"}));
    EXPECT_TRUE(closed());

    // A link dropped during a card check: the error box and the end, without the launcher.
    writeSetting(sim.address());
    open();
    sim.putTag(kUidA);
    sim.dropLinkOnNextRequest();
    click("Command2");
    EXPECT_EQ(dialogs.messages.value(1), "エラーコード：9003\nリーダー/ライターとの接続が切れました");
    // Still two: a dropped link ends the window without starting the launcher.
    EXPECT_EQ(starter.started.size(), 2);
    EXPECT_TRUE(closed());
}

// Each test runs once on SQLite and once on PostgreSQL.
VELMORA_ON_BOTH_ENGINES(CardWindowTest);
