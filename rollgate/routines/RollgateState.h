#pragma once
#include "common/AppContext.h"
#include <QString>

namespace rollgate {

// rollgate's program-wide state: the shared context plus what its windows hand each other.
struct RollgateState {
    common::AppContext context;

    // The lesson being handled (context.currentPeriod is its period).
    QString currentLessonDate;    // "yy/mm/dd"
    QString currentLessonSubject;
    // The file chosen on the intake screen for the chosen-file import.
    QString intakeFilePath;

    // The row opened in the correction dialog.
    QString correctionCardNo;
    QString correctionName;
    QString correctionEntryTime;
    QString correctionExitTime;
    QString correctionJudgementText;
    bool correctionAddMode = false;
    bool timelessLesson = false;

    // Reader settings read from 期 at start-up (the login is never shown or logged).
    QString readerNetworkPrefix; // ip
    QString readerLogin;         // idpass
    QString readerDataFolder;    // File
    QString readerFolder;        // Dir
};

} // namespace rollgate
