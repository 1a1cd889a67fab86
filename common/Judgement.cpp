#include "Judgement.h"
#include "platform/Values.h"
#include <QTime>

namespace common {

QString judgementText(int code)
{
    switch (code) {
    case 0: return QStringLiteral("欠席");
    case 2: return QStringLiteral("遅刻");
    case 3: return QStringLiteral("早退");
    case 4: return QStringLiteral("遅刻,早退");
    default:
        // Present has an empty text. It must be a non-null QString: a null one would be bound as SQL NULL,
        // and the screens tell an empty judgement text ("出席") from a missing one.
        return QStringLiteral("");
    }
}

QString judgementPickerLabel(int code)
{
    switch (code) {
    case 0: return QStringLiteral("0-欠席");
    case 1: return QStringLiteral("1-出席");
    case 2: return QStringLiteral("2-遅刻");
    case 3: return QStringLiteral("3-早退");
    case 4: return QStringLiteral("4-遅早");
    default: return QStringLiteral("");
    }
}

int judgementOfTimes(const QString& entry, const QString& exit, const QTime& periodStart)
{
    const std::optional<QTime> entered = platform::values::parseTime(entry);
    const bool onTime = entered ? *entered <= periodStart
                                : platform::values::compareText(entry, platform::values::toTimeText(periodStart)) <= 0;
    if (exit.isEmpty())
        return int(onTime ? JudgementCode::Present : JudgementCode::Late);
    return int(onTime ? JudgementCode::LeftEarly : JudgementCode::LateAndLeftEarly);
}

} // namespace common
