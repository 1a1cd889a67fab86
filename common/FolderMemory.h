#pragma once
#include <QSqlDatabase>
#include <QString>

// Remembered values in ホルダー: last used file paths per dialog, and the lateness limit.
namespace common {

enum FolderSlot {
    StudentImportFile = 1,
    SubjectImportFile = 2,
    IntakeFile = 3,
    RegistrationImportFile = 4,
    AbsenceListCsv = 11,
    AlertCsv = 12,
    PatternCsv = 13,
    SubjectCsv = 14,
    StudentTableCsv = 15,
    StudentSubjectCsv = 16,
    DayCsv = 17,
    LatenessLimit = 21,
};

// The stored value up to and including its last "/" (an older "\" counts too); the whole value when it
// has none; the user's home folder when the slot has no row.
QString GetSavedFolder(const QSqlDatabase& master, int slot);
// The stored value as it stands (no cutting); empty when the slot has no row.
QString savedValue(const QSqlDatabase& master, int slot);
// Stores the value, adding the row when missing; an empty value stores nothing.
void SaveFolder(const QSqlDatabase& master, int slot, const QString& value);

} // namespace common
