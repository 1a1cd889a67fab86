/*
 * Shows one student's number, name and photo in a top-level window that deletes itself when
 * closed. The student comes from HandrollState, read once in the constructor, so later changes to
 * the state do not affect an open window.
 */
#include "PhotoWindow.h"
#include "common/StudentPhoto.h"
#include "common/DatabaseLocations.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace handroll {

namespace {
constexpr int kPictureWidth = 240;
constexpr int kPictureHeight = 300;
}

PhotoWindow::PhotoWindow(HandrollState& state, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("写真"));
    setWindowTitle(QStringLiteral("写真"));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* number = new QLabel(state.photoStudentNo, this);
    number->setObjectName(QStringLiteral("fgno"));
    auto* name = new QLabel(state.photoStudentName, this);
    name->setObjectName(QStringLiteral("fGname"));
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFixedSize(kPictureWidth, kPictureHeight);
    picture->setAlignment(Qt::AlignCenter);

    auto* labels = new QHBoxLayout;
    labels->addWidget(number);
    labels->addWidget(name);
    labels->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addWidget(picture);

    // Candidates are tried in order, and the first file that loads is shown. If none loads, the
    // picture stays empty and m_shownFile stays empty.
    for (const QString& path : common::photoCandidates(common::dataFolder(), state.photoStudentNo)) {
        QPixmap pixmap;
        if (pixmap.load(path)) {
            // Fits the 240×300 box while keeping proportions. For example, a 480×480 image becomes
            // 240×240.
            picture->setPixmap(pixmap.scaled(picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            m_shownFile = path;
            break;
        }
    }
}

} // namespace handroll
