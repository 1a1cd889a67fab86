#pragma once
#include <QSqlDatabase>
#include <QString>

namespace dayroll {

// A card not registered for the subject has a subject window row and a tally row of the subject only for
// the judgements it was given there. Once the last of them has been taken back (a wrong-room touch
// deleted, a lesson reverted), rows that hold nothing any more are deleted, so that the subject's lists
// show the card no more than they would had it never touched in. Runs inside the caller's transaction.
void ForgetEmptyRowsOfUnregisteredCard(const QSqlDatabase& attendance, const QString& subject,
                                       const QString& cardNo);

} // namespace dayroll
