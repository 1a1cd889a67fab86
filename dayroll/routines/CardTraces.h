#pragma once
#include "common/LessonKey.h"
#include <QSqlDatabase>
#include <QStringList>

namespace dayroll {

// Once the judgements of cards in a lesson have been taken back (a touch deleted, a lesson reverted) and
// the subject's day recounted, takes back what those judgements alone had brought, so that the statistics
// are those of a school where they never happened, while whatever another lesson brought stays:
// - the absence a judgement on the window's last day but one filled in on its last day;
// - a card's subject window row and tally row, once they hold nothing and no other lesson brought them;
// - summary rows that hold no day, of the cards and (when the subject's day is left without a lesson) of
//   the students registered for the subject, unless another lesson judged the student (all six rows) or
//   counted him absent (the absence and day rows, "99990" and "99995");
// - when the subject has no lesson left in the window, its window rows that hold no day and that no
//   earlier lesson brought, and its lesson list and tallies while none of them holds a lesson.
// Runs inside the caller's transaction.
void ForgetRowsLeftEmpty(const QSqlDatabase& attendance, const common::LessonKey& lesson, const QStringList& cards);

} // namespace dayroll
