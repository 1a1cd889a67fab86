#pragma once
#include <QApplication>
#include <QAbstractButton>
#include <QCloseEvent>
#include <QImage>
#include <QLabel>
#include <QSpontaneKeyEvent>
#include <QTableWidget>
#include <QWidget>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// Helpers for window tests: controls and top-level windows by name, and the windows closed after a test.
namespace windowtesting {

// A control of `window` by its objectName and type; a missing window or control fails the test and gives nullptr.
template <typename T = QWidget>
T* control(QWidget* window, const QString& name)
{
    T* found = window ? window->findChild<T*>(name) : nullptr;
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// Mixed into a fixture that drives one window: control<T>(name) finds a control of that window, and
// control<T>(name, other) one of another window (a dialog it opened); a bare control(name) gives a Bare.
template <typename Bare = QWidget>
class OneWindowControls {
protected:
    virtual ~OneWindowControls() = default;
    virtual QWidget* windowUnderTest() = 0;

    template <typename T = Bare>
    T* control(const QString& name, QWidget* other = nullptr)
    {
        return windowtesting::control<T>(other ? other : windowUnderTest(), name);
    }
};

// A top-level window by its objectName, if it is open (windows being deleted do not count).
inline QWidget* openTopLevelWindow(const QString& name)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            return widget;
    return nullptr;
}

// The close the window system sends when the user closes a window by its frame, and what follows it.
inline void closeByFrame(QWidget* window)
{
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    // As QTest does: sendEvent would take the mark off.
    QApplication::instance()->notify(window, &event);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

inline void closeAllWindows()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        widget->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The label of `window` that shows exactly `text`; a missing one fails the test and gives nullptr.
inline QLabel* labelShowing(QWidget* window, const QString& text)
{
    for (QLabel* label : window->findChildren<QLabel*>())
        if (label->text() == text)
            return label;
    ADD_FAILURE() << "no label " << text.toStdString();
    return nullptr;
}

// Expects the button named `button` to lie over the run of ideographic blanks in the line `sentence`, as
// the window is laid out now: it covers the blank's rectangle, takes a click there, and hides none of the
// sentence's letters.
inline void expectButtonOverBlank(QWidget* window, const QString& sentence, const QString& button)
{
    SCOPED_TRACE(button.toStdString());
    QLabel* label = labelShowing(window, sentence);
    auto* pushed = control<QAbstractButton>(window, button);
    ASSERT_TRUE(label && pushed);
    ASSERT_TRUE(pushed->isVisible());
    const qsizetype start = sentence.indexOf(QChar(0x3000));
    const qsizetype length = sentence.lastIndexOf(QChar(0x3000)) + 1 - start;
    ASSERT_GE(start, 0);
    const QFontMetrics metrics = label->fontMetrics();
    const QRect line = label->contentsRect();
    const QRect blank(label->mapTo(window, QPoint(line.left() + metrics.horizontalAdvance(sentence.left(start)),
                                                  line.center().y() - metrics.height() / 2)),
                      QSize(metrics.horizontalAdvance(sentence.mid(start, length)), metrics.height()));
    const QRect covering(pushed->mapTo(window, QPoint(0, 0)), pushed->size());
    EXPECT_TRUE(covering.contains(blank)) << "button " << covering.x() << "," << covering.y() << " "
                                          << covering.width() << "x" << covering.height() << ", blank " << blank.x()
                                          << "," << blank.y() << " " << blank.width() << "x" << blank.height();
    EXPECT_EQ(window->childAt(blank.center()), pushed);

    // The label drawn alone: where the button lies there must be nothing but paper.
    const QImage drawn = label->grab().toImage();
    const QRect hidden = QRect(label->mapFrom(window, covering.topLeft()), covering.size()).intersected(label->rect());
    const QRgb paper = drawn.pixel(0, 0);
    int inked = 0;
    for (int y = hidden.top(); y <= hidden.bottom(); ++y)
        for (int x = hidden.left(); x <= hidden.right(); ++x)
            inked += drawn.pixel(x, y) != paper;
    EXPECT_EQ(inked, 0) << "letters under the button";
}

// expectButtonOverBlank for each line and its button's name, as the window opens and again after it grows.
inline void expectButtonsOverBlanks(QWidget* window, std::initializer_list<std::pair<QString, QString>> lines)
{
    for (const QSize size : {window->size(), window->size() + QSize(300, 200)}) {
        window->resize(size);
        for (const auto& [sentence, button] : lines)
            expectButtonOverBlank(window, sentence, button);
    }
}

inline QString gridCell(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace windowtesting
