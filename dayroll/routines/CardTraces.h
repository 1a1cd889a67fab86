#pragma once
#include <QSqlDatabase>
#include <QString>

namespace dayroll {

// Once a card's judgement of a lesson has been taken back (a touch deleted, a lesson reverted), deletes
// the rows the judgement alone had brought, so that the statistics are those of a school where it never
// happened:
// - a card not registered for the subject has a subject window row and a tally row of the subject only for
//   the judgements it was given there: those rows are deleted once they hold nothing;
// - a card has summary rows only for a judgement inside the day window, or ("99990" and "99995") for an
//   absence filled in: once it has no authenticated lesson left in the window, its summary rows that hold
//   nothing are deleted, and with them a run of absent days over a window it never had a lesson in.
// Runs inside the caller's transaction, after the subject's day has been recounted.
void ForgetEmptyRowsOfCard(const QSqlDatabase& attendance, const QString& subject, const QString& cardNo);

} // namespace dayroll
