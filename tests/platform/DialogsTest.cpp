#include "platform/Dialogs.h"
#include <QApplication>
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
