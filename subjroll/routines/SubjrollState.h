#pragma once
#include "common/AppContext.h"
#include <QString>

namespace subjroll {

// The order of the review grid and of both CSV files.
enum class ReviewOrder { ByNumber = 0, ByAttended = 1 };

// subjroll's program-wide state: the shared context plus what its windows hand each other.
struct SubjrollState {
    common::AppContext context;

    ReviewOrder reviewOrder = ReviewOrder::ByNumber;
    // The subject handed to the pattern export window.
    QString selectedSubjectCode;
    // Held lessons of the subject last chosen in the picker: bounds the marks and divides the rate.
    int heldLessonCount = 0;
    // The pattern the editor opens on.
    int selectedPatternNo = 1;
    // The student last clicked in the grid, for the record card.
    QString selectedStudentNo;
    QString selectedStudentName;
};

} // namespace subjroll
