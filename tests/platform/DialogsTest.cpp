#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/QtTurnWait.h"
#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using platform::Answer;
using platform::DefaultButton;

namespace {

// Presses Enter in the question box as soon as it is shown.
void pressEnterInTheQuestion()
{
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            QTest::keyClick(box, Qt::Key_Return);
    });
}

} // namespace

// Qt's own question boxes: Enter answers the button the question names as its default.
TEST(QtDialogs, EnterAnswersTheDefaultButton)
{
    platform::installDialogs(nullptr);
    for (const auto& [button, answer] :
         {std::pair{DefaultButton::No, Answer::No}, std::pair{DefaultButton::Yes, Answer::Yes}}) {
        pressEnterInTheQuestion();
        EXPECT_EQ(platform::dialogs().askYesNo(QStringLiteral("本当に削除しますか？"), {}, button), answer);
        pressEnterInTheQuestion();
        EXPECT_EQ(platform::dialogs().askYesNoCancel(QStringLiteral("認証データがあります。"), {}, button), answer);
    }
    pressEnterInTheQuestion();
    EXPECT_FALSE(platform::askYesDefaultNo(QStringLiteral("本当にデータを初期化しますか？")));
    pressEnterInTheQuestion();
    EXPECT_TRUE(platform::askYes(QStringLiteral("認証しますか？")));
}

// A unit of work that waits for its turn shows the busy cursor over the windows until the wait is over.
TEST(QtTurnWait, TheBusyCursorShowsWhileTheUnitWaits)
{
    platform::useBusyCursorForTurns();
    platform::TurnWait* wait = platform::turnWait();
    ASSERT_NE(wait, nullptr);
    ASSERT_EQ(QApplication::overrideCursor(), nullptr);
    wait->waiting(1000);
    wait->waiting(1250);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    wait->waitOver();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
