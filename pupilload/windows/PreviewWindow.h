#pragma once
#include "platform/TextFile.h"
#include <QWidget>

class QTableWidget;

namespace pupilload {

// 学生データ表示: the chosen file line by line, exactly as read.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PreviewWindow(QWidget* parent = nullptr);
    // FillImportPreview: reads the file up to its first empty line into the grid.
    void load(const QString& path, platform::TextEncoding encoding);

private:
    QTableWidget* m_grid = nullptr; // MSFlexGrid1
};

} // namespace pupilload
