#pragma once
#include "common/AppContext.h"
#include <QString>
#include <vector>

namespace rollgate {

inline const QString kMissingSubjectName = QStringLiteral("＊＊　＊＊");

// One lesson of the raw touch table waiting for authentication.
struct ImportedLesson {
    QString date;        // Sdate
    QString period;      // Sjigen, as text
    QString subject;     // Skamoku
    QString subjectName; // KMNA, or ＊＊　＊＊ when the subject is not in Subjlist
    int count = 0;       // raw rows of the lesson
};

// The raw rows grouped by date, period, Stno and subject, in that order.
std::vector<ImportedLesson> LoadImportedLessons(const common::AppContext& context);

} // namespace rollgate
