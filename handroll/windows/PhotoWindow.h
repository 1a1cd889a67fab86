#pragma once
#include "routines/HandrollState.h"
#include <QWidget>

class QLabel;

namespace handroll {

// 写真: the photo of the student whose name was clicked, NOIMG.jpg when there is none.
class PhotoWindow : public QWidget {
    Q_OBJECT
public:
    explicit PhotoWindow(HandrollState& state, QWidget* parent = nullptr);
    // The file shown; empty when neither picture could be loaded.
    QString shownFile() const { return m_shownFile; }

private:
    QString m_shownFile;
};

} // namespace handroll
