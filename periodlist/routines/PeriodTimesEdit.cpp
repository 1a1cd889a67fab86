#include "PeriodTimesEdit.h"
#include "common/StoredPeriodTimes.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/Values.h"

namespace periodlist {

namespace {

QString shown(const std::optional<QTime>& time)
{
    return time ? time->toString(QStringLiteral("HH:mm")) : QString();
}

// Stored as a time of day without seconds, since the box never shows them.
QVariant stored(const QString& box)
{
    if (box.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    return *boxTime(box) + QStringLiteral(":00");
}

} // namespace

PeriodBoxes LoadPeriodBoxes(const QSqlDatabase& master)
{
    PeriodBoxes boxes;
    const std::optional<common::StoredPeriodTimes> times = common::ReadStoredPeriodTimes(master);
    if (!times)
        return boxes;
    for (int period = 1; period <= kPeriods; ++period) {
        boxes.start[period - 1] = shown(times->start[period]);
        boxes.end[period - 1] = shown(times->end[period]);
    }
    return boxes;
}

std::optional<QString> boxTime(const QString& typed)
{
    const QString text = typed.trimmed();
    std::optional<QTime> time = platform::values::parseTime(text);
    if (!time) {
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank > 0 && platform::values::parseDate(text.left(blank)))
            time = platform::values::parseTime(text.mid(blank + 1));
    }
    if (!time)
        return std::nullopt;
    return time->toString(QStringLiteral("HH:mm"));
}

std::optional<BadBox> findBadBox(const PeriodBoxes& boxes)
{
    for (int period = 1; period <= kPeriods; ++period) {
        for (bool start : {true, false}) {
            const QString& text = start ? boxes.start[period - 1] : boxes.end[period - 1];
            if (!text.trimmed().isEmpty() && !boxTime(text))
                return BadBox{period, start};
        }
    }
    return std::nullopt;
}

QString badBoxMessage(const BadBox& box)
{
    // Full-width digits, as the rows are labelled.
    const QString period = QString(QChar(u'０' + box.period));
    return QStringLiteral("%1時限の%2が時刻ではありません").arg(period, box.start ? QStringLiteral("開始時刻")
                                                                                  : QStringLiteral("終了時刻"));
}

PeriodBoxes SavePeriodTimes(const QSqlDatabase& master, const PeriodBoxes& boxes)
{
    if (const std::optional<BadBox> bad = findBadBox(boxes))
        throw platform::Failure(badBoxMessage(*bad));
    QStringList assignments;
    QStringList columns;
    QVariantList values;
    PeriodBoxes result;
    for (int period = 1; period <= kPeriods; ++period) {
        const QString start = QStringLiteral("FHM%1").arg(period);
        const QString end = QStringLiteral("THM%1").arg(period);
        columns << start << end;
        assignments << start + QStringLiteral(" = ?") << end + QStringLiteral(" = ?");
        values << stored(boxes.start[period - 1]) << stored(boxes.end[period - 1]);
        result.start[period - 1] = boxTime(boxes.start[period - 1]).value_or(QString());
        result.end[period - 1] = boxTime(boxes.end[period - 1]).value_or(QString());
    }
    platform::SqlTransaction transaction(master);
    // Every row, should there be more than one: the first counts for its readers, and none keeps old times.
    QSqlQuery update = platform::runSql(
        master, QStringLiteral("UPDATE Periodlist SET %1").arg(assignments.join(QStringLiteral(", "))), values);
    if (update.numRowsAffected() == 0) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        platform::runSql(master,
                         QStringLiteral("INSERT INTO Periodlist (%1) VALUES (%2)")
                             .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values);
    }
    transaction.commit();
    return result;
}

} // namespace periodlist
