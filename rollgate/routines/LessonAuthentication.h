#pragma once
#include "common/AppContext.h"
#include "common/LessonKey.h"
#include <QString>

namespace rollgate {

using common::LessonKey;

// The progress bar PB1 of the authentication screen, seen from the routine. The routine reports fixed
// steps (3, 10, 50, then 0); show() makes the bar visible, sets the value and lets the window repaint.
class AuthenticationProgress {
public:
    virtual ~AuthenticationProgress() = default;
    virtual void begin() = 0;          // range 0 to 100
    virtual void show(int value) = 0;  // visible, value, one pass of the event loop
    virtual void reset() = 0;          // value 0 before the closing message
};

enum class AuthenticationOutcome {
    Completed,       // "認証完了" shown; the screen closes and the intake screen follows
    SubjectMissing,  // subject box "0" or empty: focus to the subject picker
    SubjectUnknown,  // subject code not in Subjlist: focus to the subject code box
    NoSettings,      // no 期 row: focus to the subject code box
    Declined,        // existing authentication answered No or Cancel: the screen stays
    Failed,          // a statement failed: everything was rolled back and the user told what failed
};

enum class AuthenticationWay {
    SetWise,  // each table read once per lesson, rows written in batches: what the program uses
    RowByRow, // every raw row on its own: the reference the set-wise way is held to
};

// Turns the raw rows of the source lesson (the one listed on the screen) into authenticated rows of the
// target lesson (the date box with the period and subject boxes), keeps the statistics, fills absences
// of registered students and deletes the source lesson's raw rows.
//
// The whole run is one transaction on the attendance connection plus one on the master connection (for
// the cards added to 学生マスター). The master one commits first: if the attendance commit then fails,
// only the added student master rows remain, the same state a declined run leaves. Any failure before
// that rolls both back, so raw rows, authenticated rows and statistics stay as they were.
// All messages go through platform::dialogs().
AuthenticationOutcome AuthenticateLesson(common::AppContext& context, const LessonKey& source,
                                         const LessonKey& target, AuthenticationProgress& progress,
                                         AuthenticationWay way = AuthenticationWay::SetWise);

// Lessons the set-wise way handed to the row-by-row way since the program started (states in which the
// row-by-row statistics update shows a message, rows it alone can tell apart); none on a normal day.
int lessonsAuthenticatedRowByRow();

} // namespace rollgate
