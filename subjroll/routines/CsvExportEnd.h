#pragma once
#include <QString>

namespace subjroll {

// How a CSV export ended; every end but Cancelled has told the user.
enum class CsvExportEnd {
    Cancelled,      // no file chosen
    NoPattern,      // the pattern picker was empty
    PatternMissing, // the chosen pattern is not in the table
    NoTally,        // the subject has no tally rows: no file written
    NoLessonList,   // the subject has no lesson list: the chosen file is left as it was
    WriteFailed,    // the file could not be written: an existing file is left as it was
    Written
};

inline const QString kNoTallyMessage = QStringLiteral("科目別出欠状況データがありません");
inline const QString kNoLessonListMessage = QStringLiteral("出欠更新がされていません");
inline const QString kWriteFailedMessage = QStringLiteral("ＣＳＶ出力出来ません");
inline const QString kWrittenMessage = QStringLiteral("ＣＳＶ出力しました");

} // namespace subjroll
