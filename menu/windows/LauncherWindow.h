#pragma once
#include <QWidget>

namespace menu {

// The launcher: one button per program; a button starts its program and closes the launcher.
class LauncherWindow : public QWidget {
    Q_OBJECT
public:
    explicit LauncherWindow(QWidget* parent = nullptr);

private:
    void startAndClose(const QString& program);
};

} // namespace menu
