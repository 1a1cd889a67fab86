#pragma once
#include "DayrollState.h"

namespace dayroll {

// 戻す: takes one authenticated lesson back to the unauthenticated state, so that it can be authenticated
// again under the right subject or period. Its judgements leave the statistics (teacher cards never
// entered them), its rows go back to 出席データ and its authenticated rows are deleted. A raw row of the
// same card and lesson (a touch taken in after the authentication) is merged into the row taken back: it
// spans both rows' times and is judged again from them. The lesson leaves no absence behind: the
// subject's day cell, the students' cells, summary rows, rate and run of that day are as if the lesson
// had not been held (as far as other lessons of the subject that day allow), it leaves the subject's
// lesson list, and a card not registered for the subject keeps no empty row of it.
// One transaction. Returns the number of rows taken back; 0 when the lesson has none (nothing changes).
int RevertPeriod(const common::AppContext& context, const LessonKey& lesson);

} // namespace dayroll
