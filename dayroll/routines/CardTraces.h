#pragma once
#include "common/LessonKey.h"
#include <QSqlDatabase>
#include <QStringList>

namespace dayroll {

// Once the judgements of cards in a lesson have been taken back (a touch deleted, a lesson reverted) and
// the subject's day recounted, deletes the rows that those judgements alone had brought, so that the
// statistics are those of a school where they never happened:
// - a card not registered for the subject has a subject window row and a tally row of the subject only for
//   the judgements it was given there: those rows are deleted once they hold nothing;
// - summary rows come with a judgement inside the day window, and ("99990" and "99995") with an absence
//   filled in for a registered student. A card taken back, and when the subject's day in the window is
//   left without a lesson a student registered for the subject, who has no authenticated lesson left in
//   the window loses his summary rows that hold nothing, and with them a run of absent days over a window
//   in which he had no lesson.
// - a subject whose lessons in the window have all been taken back keeps no window row that holds no day
//   (its own nor a student's), and no lesson list nor tally rows while none of them holds a lesson.
// Runs inside the caller's transaction.
void ForgetRowsLeftEmpty(const QSqlDatabase& attendance, const common::LessonKey& lesson, const QStringList& cards);

} // namespace dayroll
