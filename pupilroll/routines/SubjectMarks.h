#pragma once
#include "StudentTable.h"

// One student's subject rows of the window, with the subject's name and whether the student is registered.
namespace pupilroll {

struct SubjectMarks {
    QString subject;        // the row's kamoku
    QString subjectCode;    // KMNO of the subject master, or the row's own code when it has no master row
    QString subjectName;    // "＊＊　＊＊" when the subject master has no row
    bool registered = false;
    common::stats::DayCells days; // judgement codes
    QString rate;           // attended lesson days ÷ lesson days of the window, "0.0"; empty without lessons
};

// The student's subject rows (the summary rows "99990".."99995" left out), by subject code.
std::vector<SubjectMarks> loadSubjectMarks(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                           const QString& studentNumber);

// The name the subject view and its file show: the master's, or "＊＊　＊＊".
QString studentNameOf(const QSqlDatabase& master, const QString& studentNumber);

// 36 quoted fields a line, CP932, CRLF; nothing written when the student has no subject row. Throws Failure
// when the file cannot be written.
ExportResult exportSubjectMarksCsv(const QSqlDatabase& master, const QSqlDatabase& attendance,
                                   const QDate& windowStart, const QString& studentNumber, const QString& path);

} // namespace pupilroll
