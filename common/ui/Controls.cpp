/*
 * Builds labels, buttons and line edits named through named(), and bold titles whose point size is
 * derived from a new label's font.
 */
#include "Controls.h"
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace common::ui {

namespace {

QLabel* emphasise(QLabel* title, int pointSize)
{
    QFont font = title->font();
    font.setPointSize(pointSize);
    font.setBold(true);
    title->setFont(font);
    return title;
}

} // namespace

QLabel* makeLabel(const QString& name, const QString& text, QWidget* parent)
{
    return named(new QLabel(text, parent), name);
}

QPushButton* makeButton(const QString& name, const QString& text, QWidget* parent)
{
    return named(new QPushButton(text, parent), name);
}

QLineEdit* makeLineEdit(const QString& name, QWidget* parent) { return named(new QLineEdit(parent), name); }

QLabel* makeTitle(const QString& name, const QString& text, QWidget* parent, int extraPoints)
{
    QLabel* title = makeLabel(name, text, parent);
    // With a 9 pt default font and the default of 4, the title is 13 pt.
    return emphasise(title, title->font().pointSize() + extraPoints);
}

QLabel* makeScaledTitle(const QString& name, const QString& text, QWidget* parent, int numerator, int denominator)
{
    QLabel* title = makeLabel(name, text, parent);
    // Integer division truncates: 9 * 3 / 2 gives 13 pt, not 13.5.
    return emphasise(title, title->font().pointSize() * numerator / denominator);
}

} // namespace common::ui
