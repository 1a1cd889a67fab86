#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace rollgate {
struct RollgateState;

inline const QString kChosenImportDoneMessage = QStringLiteral("出席データ取込終了しました。");

enum class FileCheckEnd {
    NoFileGiven, // told; focus on the file box
    NoSuchFile,  // told; focus on the file box
    Refused,     // told (not the reader layout, or no dated line)
    Accepted,    // state.currentLessonDate and state.intakeFilePath are set
};

// CheckIntakeFile: the chosen file must exist and hold a line whose first field is a time stamp (readStamp);
// the first such date and the path go into the state. Messages go through platform::dialogs().
FileCheckEnd CheckIntakeFile(RollgateState& state, const QString& path);

enum class ChosenImportEnd {
    NoSubject, // told; focus on the picker
    BadPeriod, // told; focus on the period box
    Stopped,   // told; nothing was written
    Finished,  // told; the lines are recorded
};

// The chosen-file import: every line of state.intakeFilePath dated within the term is recorded for the
// picked subject and the typed period, then the lateness of the last line's date is judged again with the
// remembered limit. All in one transaction: a line outside the term stops the import with nothing written,
// so pressing the button again cannot record a line twice. Every line is checked as the reader intake
// checks it (ReaderLineChecker, the subject field aside): a line without a card number or stamp field and
// a heading are passed over, every other line at fault is kept in the rejected-lines file.
// The reader intake's own work file (its touches are recorded already) and a kept copy of a reader file
// (isKeptReaderCopy: the touches of every lesson of its day) are not imported; the user is told why.
ChosenImportEnd ImportChosenFile(RollgateState& state, const QString& pickerText, const QString& periodText);

} // namespace rollgate
