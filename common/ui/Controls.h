#pragma once
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

// Controls made with the system's control name as their objectName, which is how the windows' code and
// tests find them.
namespace common::ui {

// Names any widget and hands it back, for the kinds of control that have no maker below.
template <typename Widget>
Widget* named(Widget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent);
QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent);
QLineEdit* makeLineEdit(const QString& name, QWidget* parent);

// A window's title: bold, extraPoints larger than a label's usual font.
QLabel* makeTitle(const QString& name, const QString& text, QWidget* parent, int extraPoints = 4);
// A title scaled from a label's usual point size (times numerator, divided by denominator), bold.
QLabel* makeScaledTitle(const QString& name, const QString& text, QWidget* parent, int numerator, int denominator);

} // namespace common::ui
