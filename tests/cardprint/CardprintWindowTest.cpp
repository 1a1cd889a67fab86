// The window cardprint offscreen: the range boxes, the preview and its cards, the end button.
#include "CardprintFixture.h"
#include "RecordingStarter.h"
#include "WindowTesting.h"
#include "windows/CardprintWindow.h"
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace cardprint;

namespace {

// Adds the cardprint window to the student fixture; tests open it themselves through open(), after
// the base SetUp has stored the students.
class CardprintWindowTest : public CardprintTest {
protected:
    // Closes the windows before replacing the program context and tearing down the database
    // fixture.
    void TearDown() override
    {
        windowtesting::closeAllWindows();
        program = common::AppContext();
        CardprintTest::TearDown();
    }
    void open()
    {
        window = startCardprint(program);
        ASSERT_FALSE(window.isNull());
    }
    QLineEdit* box(const char* name) { return window->findChild<QLineEdit*>(name); }
    QString label(const char* name) { return window->findChild<QLabel*>(name)->text(); }
    void enter(const char* name, const QString& typed)
    {
        box(name)->setFocus();
        box(name)->setText(typed);
        QTest::keyClick(box(name), Qt::Key_Return);
    }
    // Clicks Command2; while its preview is open, prints the preview's cards to the PDF file and closes it.
    // Gives back the preview's name ("" when none opened).
    QString previewToPdf()
    {
        QString seen;
        // Queued before the click. The click opens the preview modally, its event loop runs this
        // callback, and the callback finds the dialog as the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!preview)
                return;
            seen = preview->objectName();
            QPrinter* printer = preview->printer();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdfPath());
            // Emitting paintRequested with the PDF printer makes whatever the window connected to
            // it draw the cards into the file; reject then closes the dialog so the click can
            // return.
            emit preview->paintRequested(printer);
            preview->reject();
        });
        QTest::mouseClick(window->findChild<QPushButton*>("Command2"), Qt::LeftButton);
        return seen;
    }

    RecordingStarter starter;
    common::AppContext program;
    QPointer<CardprintWindow> window;
};

} // namespace

TEST_P(CardprintWindowTest, ARangeConfirmedWithEnterIsShownCardByCard)
{
    open();
    EXPECT_EQ(window->objectName(), "cardprint");
    EXPECT_EQ(window->windowTitle(), "cardprint");
    EXPECT_EQ(window->findChild<QPushButton*>("Command2")->text(), "cardprint");
    EXPECT_EQ(window->findChild<QPushButton*>("Command3")->text(), "終了");

    enter("FGno", "0000000200");
    EXPECT_EQ(label("FGname"), "井上花子");
    EXPECT_EQ(window->focusWidget(), box("TGno"));
    // A last number below the first is refused with a message, the box is emptied and the focus
    // stays there.
    enter("TGno", "0000000110");
    EXPECT_EQ(dialogs.messages, QStringList{"自学籍番号より大きい番号をいれてください"});
    EXPECT_EQ(box("TGno")->text(), "");
    EXPECT_EQ(window->focusWidget(), box("TGno"));
    enter("TGno", "0000000300");
    EXPECT_EQ(label("TGname"), "小川実");
    // A valid last number shows its name and sends the focus back to the first box.
    EXPECT_EQ(window->focusWidget(), box("FGno"));

    // The preview holds only the three students from 0000000200 to 0000000300, in order.
    EXPECT_EQ(previewToPdf(), "ActiveReport1");
    EXPECT_EQ(cardsInText(pdfText(pdfPath())),
              (QStringList{"0000000200 井上花子", "0000000250 上田健", "0000000300 小川実"}));

    // Both boxes emptied and confirmed: the first and the last number, every student.
    enter("FGno", "");
    enter("TGno", "");
    // Empty boxes, once confirmed, become the lowest and highest numbers, labelled 最初 and 最後.
    EXPECT_EQ(box("FGno")->text() + label("FGname"), "0000000000最初");
    EXPECT_EQ(box("TGno")->text() + label("TGname"), "9999999999最後");
    previewToPdf();
    EXPECT_EQ(cardsInText(pdfText(pdfPath())).size(), static_cast<qsizetype>(kStudents.size()));
    // No message beyond the earlier refusal.
    EXPECT_EQ(dialogs.messages.size(), 1);
}

TEST_P(CardprintWindowTest, EndStartsTheLauncherAndCloses)
{
    open();
    QTest::mouseClick(window->findChild<QPushButton*>("Command3"), Qt::LeftButton);
    EXPECT_EQ(starter.started, QStringList{"menu"});
    // Delivering deferred deletes lets the closed window's QPointer turn null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

VELMORA_ON_BOTH_ENGINES(CardprintWindowTest);
