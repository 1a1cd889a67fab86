#pragma once
#include "common/AppContext.h"
#include <QDate>
#include <QString>

// The statistics rebuild: all three statistics tables recomputed from every authenticated row, with the
// 31-day windows ending on a chosen date.
namespace statsweep {

constexpr int kProgressMaximum = 300;

// How the rebuild reports how far it got; the window moves its bar and repaints.
class RebuildProgress {
public:
    virtual ~RebuildProgress() = default;
    virtual void setValue(int value) = 0;
    // A point where the window may repaint.
    virtual void yieldToEvents() = 0;
};

struct RebuildOutcome {
    bool completed = false;
    QString message; // why it stopped; empty when it completed or stopped without a word
};

inline const QString kNoAuthenticatedRowsMessage = QStringLiteral("出席認証データがありません");
inline const QString kNoWindowRowsMessage = QStringLiteral("出欠状況データがありません");
QString tooManyLessonsMessage(const QString& subject);

// Rebuilds the statistics of the attendance database in one transaction: a stop, or a failure of the
// database (thrown as Failure), leaves every table as it was. The authenticated rows are read once, one
// subject at a time; one subject's rows and the window tables' rows are held in memory, never the history.
RebuildOutcome RebuildStatistics(const common::AppContext& context, const QDate& windowEnd,
                                 RebuildProgress& progress);

} // namespace statsweep
