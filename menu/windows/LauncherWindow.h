#pragma once
#include "common/AppContext.h"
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

// The program's start: the start-up frame (connection files only), then the launcher. Nothing comes back
// when the start failed (the user has been told why); the launcher then just ends.
LauncherWindow* startMenu(common::AppContext& context);

} // namespace menu
