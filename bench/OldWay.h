#pragma once
#include "common/AppContext.h"
#include "rollgate/routines/LessonAuthentication.h"

namespace bench {

// One lesson's authentication the way the old platform ran it: the same single-row statements as
// AuthenticateLesson, each prepared for its row and committed on its own, with no transaction around
// them. The statistics go through the shared UpdateAttendanceStatus and UpdateSubjectCounts as they
// stand, so this yardstick gets faster with them. It asks nothing and shows nothing.
void authenticateLessonOldWay(common::AppContext& context, const rollgate::LessonKey& lesson);

} // namespace bench
