#pragma once
#include "AuthenticationRows.h"
#include "LessonAuthentication.h"
#include <QSqlDatabase>
#include <QStringList>
#include <vector>

// The authentication's writes done row by row, as they were before they were done set-wise: every raw row
// looked up, stored and counted on its own (about fourteen statements a row). It stays the reference the
// set-wise way is tested against, and takes the lessons whose statistics only the row-by-row update can
// bring up to date (states about which it has a message for the user). Runs inside the caller's transactions.
namespace rollgate::byrow {

// Registrations of the lesson's card holders (when registerAll) and student master rows for unknown cards.
void addCards(const QSqlDatabase& master, const QSqlDatabase& attendance, const std::vector<authrows::RawRow>& rows,
              const QString& subject, bool registerAll);

// The authenticated rows with their statistics, the deletion of the raw rows, the absentees and the
// recount; progress steps 10 and 50. What the statistics update has to tell the user goes into notices.
void storeLesson(const QSqlDatabase& attendance, const std::vector<authrows::RawRow>& rows, const LessonKey& source,
                 const LessonKey& target, AuthenticationProgress& progress, QStringList& notices);

} // namespace rollgate::byrow
