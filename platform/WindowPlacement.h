#pragma once
#include <QObject>
class QWidget;
class QTableWidget;

namespace platform {

// Moves the window once, keeping its size, to the middle of the screen (halves rounded toward zero).
void CenterForm(QWidget* window);
// The position CenterForm chooses, for a screen and window size.
int centeredOffset(int screenExtent, int windowExtent);

// Twips (1440 to the inch) to pixels of the screen's logical resolution.
int twipsToPixels(int twips, const QWidget* widget = nullptr);

// Enter (and optionally Tab) moves the focus to the next control.
class EnterMovesFocus : public QObject {
    Q_OBJECT
public:
    explicit EnterMovesFocus(QObject* parent = nullptr) : QObject(parent) {}
    // Installs on every child of the window that takes keyboard input.
    static void install(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Rows alternate white and silver.
void paintAlternateRows(QTableWidget* grid);

} // namespace platform
