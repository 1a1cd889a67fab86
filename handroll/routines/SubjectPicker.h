#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace handroll {

// LoadSubjectMasterList's items: one "code-name" per row of Subjlist, ordered by KMNO.
QStringList LoadSubjectMasterList(const QSqlDatabase& master);

// The subject code of a picker text: the text before its first "-" (the whole text when it has none).
QString subjectCodeOf(const QString& pickerText);

// The picker text of a subject code: "code-name" when Subjlist has the code, else the bare code.
QString subjectPickerText(const QSqlDatabase& master, const QString& code);

} // namespace handroll
