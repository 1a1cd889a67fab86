#pragma once
#include "common/AppContext.h"
#include <QString>

namespace handroll {

// What handroll's windows share: the connections, the lesson handed to the addition dialog and the
// student handed to the photo window.
struct HandrollState {
    common::AppContext context;

    // Set by the add button for the addition dialog.
    QString manualLessonDate;    // the date field's text
    QString manualLessonSubject; // subject code
    int manualLessonPeriod = 0;  // 0 when the period field held none

    // Set by a click on a name in the lesson grid for the photo window.
    QString photoStudentNo;
    QString photoStudentName;
};

} // namespace handroll
