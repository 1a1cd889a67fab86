#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The subject picker every program shows: one item per subject, the code, "-" and the name.
namespace common {

// Every subject of Subjlist as "code-name", ordered by code.
QStringList subjectPickerItems(const QSqlDatabase& master);
// The subject code of a picker item: the text before its first "-" (the whole text when it has none).
QString subjectCodeOfItem(const QString& item);

} // namespace common
