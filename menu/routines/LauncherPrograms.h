#pragma once
#include <QString>
#include <vector>

namespace menu {

// One button of the launcher: its control name, caption and the program it starts.
struct LauncherButton {
    QString objectName;
    QString caption;
    QString program; // empty for the end button
};

struct LauncherGroup {
    QString objectName;
    QString label;
    std::vector<LauncherButton> buttons;
};

// The four groups, in the order they are laid out: "通常処理 " (right-hand column), then the left-hand
// column from top to bottom.
const std::vector<LauncherGroup>& launcherGroups();

} // namespace menu
