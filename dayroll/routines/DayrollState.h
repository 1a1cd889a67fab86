#pragma once
#include "common/AppContext.h"
#include "common/LessonKey.h"
#include <QString>

namespace dayroll {

using common::LessonKey;

// What the review window hands the correction dialog for one opening. The dialog keeps its own copy from
// the moment it opens, so a later click in the review cannot change the row it works on.
struct CorrectionRequest {
    LessonKey lesson;
    bool addMode = false;     // CorrectionAddMode: add a card to the lesson, else correct the clicked row
    bool byHand = false;      // TimelessLesson: the judgement is picked, not derived from times
    QString cardNo;           // correction only
    QString name;
    QString entryTime;        // "H:mm:ss", "0:00:00" for none
    QString exitTime;
    QString judgementText;    // as the grid shows it; kept from the last click when adding
};

// dayroll's program-wide state: the shared context, the order of the review and the hand-over to the
// correction dialog.
struct DayrollState {
    common::AppContext context;
    QString daySortOrder = QStringLiteral("2"); // "1" by card number, anything else by entry time
    CorrectionRequest correction;
};

} // namespace dayroll
