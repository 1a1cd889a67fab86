#pragma once
#include "AuthenticationRows.h"
#include "LessonAuthentication.h"
#include <QSqlDatabase>
#include <QStringList>
#include <vector>

// The authentication's writes for a whole lesson at once: each table read once, the rows worked out in
// memory in the order the raw rows come, and written back in batches. The results are those of the
// row-by-row way (LessonAuthenticationByRow.h), statement for statement. Runs inside the caller's
// transactions.
namespace rollgate::setwise {

// Registrations of the lesson's card holders (when registerAll) and student master rows for unknown cards.
// Returns the subject's registered students in the order the engine keeps them, the added ones last.
QStringList addCards(const QSqlDatabase& master, const QSqlDatabase& attendance,
                     const std::vector<authrows::RawRow>& rows, const QString& subject, bool registerAll);

// The authenticated rows with their statistics, the deletion of the raw rows, the absentees and the
// recount; progress steps 10 and 50; what the statistics update has to tell the user goes into notices.
// Returns false, having written nothing but a window shift the first
// student's update would have made, when the lesson must go the row-by-row way.
bool storeLesson(const QSqlDatabase& attendance, const std::vector<authrows::RawRow>& rows,
                 const QStringList& registered, const LessonKey& source, const LessonKey& target,
                 AuthenticationProgress& progress, QStringList& notices);

} // namespace rollgate::setwise
