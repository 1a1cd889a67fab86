#pragma once
#include <QString>
#include <QStringList>
#include <vector>

// The two layouts of the student import file, checked line by line before anything is stored.
namespace pupilload {

// The columns of 学生マスター in the order of the full import's ten fields.
inline const QStringList kFullImportColumns = {
    QStringLiteral("Gno"),       QStringLiteral("gname"),     QStringLiteral("gkna"),    QStringLiteral("yobi1"),
    QStringLiteral("mailadd"),   QStringLiteral("mailaddo1"), QStringLiteral("mailaddo2"),
    QStringLiteral("gakunen"),   QStringLiteral("gakubucd"),  QStringLiteral("gakkacd")};

// One student to store: the number and the columns the line gives, with their values.
struct StudentWrite {
    QString gno;
    QStringList columns;
    QStringList values;
};

struct StudentFileCheck {
    bool accepted = false;
    int badLine = 0;  // when refused: the line at fault, 0 for the file as a whole (nothing in it)
    int repeatOf = 0; // when the line gives the student number of an earlier line: that line
    QString reason;   // when the student number is no key a row may hold: what is wrong with it
    std::vector<StudentWrite> students; // when accepted: one per line, in file order
};

// Full import: every line split at every comma, at least two fields (an empty line has one); fields after
// the tenth are ignored, missing trailing fields are not written. A student number that no row may hold
// (common::keyFault) or that an earlier line gave refuses the file. Empty lines at the end of the file are
// passed over; a file with no line is refused.
StudentFileCheck checkFullImportLines(const QStringList& lines);

// Simple import: double quotes removed, then split at commas: number, name, optional spare field. The first
// line may be a heading (its first field is not a number); any later line whose first field is not a number,
// that has fewer than two fields, or that is empty with more lines after it, is refused, and so is a number
// that no row may hold (common::keyFault: a TAB or other control character beside its digits, too many
// digits). A file that lists nobody is refused.
StudentFileCheck checkSimpleImportLines(const QStringList& lines);

} // namespace pupilload
