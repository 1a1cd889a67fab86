/*
 * Keeps a button laid over the first run of ideographic blanks in a label's text.
 * placeButtonOverBlank fixes the label's alignment and minimum height, raises the button and
 * creates a BlankFollower owned by the label. The follower's event filter places the button again
 * whenever the label moves, resizes, shows or changes font or style.
 */
#include "ButtonOverBlank.h"
#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <algorithm>

namespace common::ui {

namespace {

constexpr QChar kIdeographicBlank(0x3000);

// Follows the label's geometry and font and moves the button over the blank run each time.
class BlankFollower : public QObject {
public:
    // As a child of the label, the follower is deleted with it.
    BlankFollower(QLabel* label, QAbstractButton* button) : QObject(label), m_label(label), m_button(button)
    {
        label->installEventFilter(this);
    }

    void place()
    {
        // A QPointer, so a button deleted before the label leaves this null and placing stops.
        if (!m_button)
            return;
        const QString text = m_label->text();
        // Only the first run counts; text with no blank leaves the button where it last was.
        const qsizetype start = text.indexOf(kIdeographicBlank);
        if (start < 0)
            return;
        qsizetype end = start;
        while (end < text.size() && text.at(end) == kIdeographicBlank)
            ++end;
        const QFontMetrics metrics = m_label->fontMetrics();
        const int margin = m_label->margin();
        const QRect area = m_label->contentsRect().adjusted(margin, margin, -margin, -margin);
        // A negative indent counts as none: with 120 px of text before the blank, left is
        // area.left() + 120.
        const int left = area.left() + std::max(m_label->indent(), 0) + metrics.horizontalAdvance(text.left(start));
        const QPoint topLeft = m_label->mapTo(m_button->parentWidget(), QPoint(left, area.top()));
        m_button->setGeometry(QRect(topLeft, QSize(metrics.horizontalAdvance(text.mid(start, end - start)), area.height())));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::FontChange:
        case QEvent::StyleChange: place(); break;
        default: break;
        }
        // The event still goes on to the label as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QLabel* m_label;
    QPointer<QAbstractButton> m_button;
};

} // namespace

void placeButtonOverBlank(QLabel* label, QAbstractButton* button)
{
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMinimumHeight(button->sizeHint().height());
    // Made before the label, the button would lie under it.
    button->raise();
    (new BlankFollower(label, button))->place();
}

} // namespace common::ui
