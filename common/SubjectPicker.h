#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The subject picker of the master editors: one item per subject, code "-" name, ordered by code.
namespace common {

QStringList LoadSubjectMasterList(const QSqlDatabase& master);

// The subject code of a picker text: the text before its first "-", the whole text when it has none.
QString subjectCodeOf(const QString& pickerText);

} // namespace common
