#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The subject picker of the master editors: one item per subject, code "-" name, ordered by code.
namespace common {

QStringList LoadSubjectMasterList(const QSqlDatabase& master);

// The subject code of a picker text: the text before its first "-", the whole text when it has none.
QString subjectCodeOf(const QString& pickerText);

// The picker text of a subject code: "code-name" when Subjlist has the code, else the bare code.
QString subjectPickerText(const QSqlDatabase& master, const QString& code);

} // namespace common
