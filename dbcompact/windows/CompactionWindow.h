#pragma once
#include "common/AppContext.h"
#include <QWidget>

namespace dbcompact {

// dbcompact: compacts both databases, then hands over to the launcher. It holds no connection itself.
class CompactionWindow : public QWidget {
    Q_OBJECT
public:
    explicit CompactionWindow(common::AppContext& context, QWidget* parent = nullptr);

private:
    void compact();

    common::AppContext& m_context;
};

// The program's start: the start-up frame (connection files only), then the window. Nothing comes back
// when the start failed (the user has been told why).
CompactionWindow* startDbcompact(common::AppContext& context);

} // namespace dbcompact
