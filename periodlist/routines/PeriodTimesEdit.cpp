/*
 * Turns stored period times into the text of the period boxes, and checks and saves edited box
 * text back. Every box time is normalised by boxTime to "HH:mm". findBadBox checks the boxes one
 * by one, then their order. SavePeriodTimes refuses any bad box before writing, so stored() can
 * rely on every non-empty box being a time.
 */
#include "PeriodTimesEdit.h"
#include "common/StoredPeriodTimes.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/Values.h"

namespace periodlist {

namespace {

QString shown(const std::optional<QTime>& time)
{
    // A period with no stored time shows an empty box.
    return time ? time->toString(QStringLiteral("HH:mm")) : QString();
}

// Stored as a time of day without seconds, since the box never shows them.
QVariant stored(const QString& box)
{
    // An empty or blank box is stored as a null string value.
    if (box.trimmed().isEmpty())
        return QVariant(QMetaType(QMetaType::QString));
    // Dereferenced without a check, because SavePeriodTimes calls findBadBox first. For example,
    // "09:05" is stored as "09:05:00".
    return *boxTime(box) + QStringLiteral(":00");
}

} // namespace

PeriodBoxes LoadPeriodBoxes(const QSqlDatabase& master)
{
    PeriodBoxes boxes;
    const std::optional<common::StoredPeriodTimes> times = common::ReadStoredPeriodTimes(master);
    // With no stored times, every box starts empty.
    if (!times)
        return boxes;
    for (int period = 1; period <= kPeriods; ++period) {
        // Stored times are indexed from period 1, boxes from 0.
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
        // Also accepts text with a date before the first blank, such as a date-and-time value. The
        // part after the blank must then be a time.
        const qsizetype blank = text.indexOf(QLatin1Char(' '));
        if (blank > 0 && platform::values::parseDate(text.left(blank)))
            time = platform::values::parseTime(text.mid(blank + 1));
    }
    if (!time)
        return std::nullopt;
    // The result is always zero-padded "HH:mm", so two results compare correctly as strings.
    return time->toString(QStringLiteral("HH:mm"));
}

std::optional<BadBox> findBadBox(const PeriodBoxes& boxes)
{
    // Full-width digits, as the rows are labelled.
    const auto name = [](int period) { return QString(QChar(u'０' + period)) + QStringLiteral("時限"); };
    for (int period = 1; period <= kPeriods; ++period) {
        for (bool start : {true, false}) {
            const QString& text = start ? boxes.start[period - 1] : boxes.end[period - 1];
            // Text that is neither blank nor a time is refused before any order check. Start is
            // checked before end within each period.
            if (!text.trimmed().isEmpty() && !boxTime(text))
                return BadBox{period, start,
                              QStringLiteral("%1の%2が時刻ではありません")
                                  .arg(name(period), start ? QStringLiteral("開始時刻") : QStringLiteral("終了時刻"))};
        }
    }
    // "hh:mm" texts compare as the times they are.
    const auto time = [](const QString& box) { return boxTime(box).value_or(QString()); };
    for (int period = 1; period <= kPeriods; ++period) {
        const QString start = time(boxes.start[period - 1]);
        const QString end = time(boxes.end[period - 1]);
        if (end.isEmpty())
            continue;
        // The end must be strictly after the start. For example, start "09:00" with end "09:00" is
        // refused.
        if (!start.isEmpty() && end <= start)
            return BadBox{period, false, QStringLiteral("%1の終了時刻を開始時刻より後にしてください").arg(name(period))};
        // Only the nearest later period that has a start is compared. For example, with period 1
        // ending at "10:30", period 2's start empty and period 3 starting at "10:20", the message
        // names periods 1 and 3.
        for (int next = period + 1; next <= kPeriods; ++next) {
            const QString nextStart = time(boxes.start[next - 1]);
            if (nextStart.isEmpty())
                continue;
            if (end > nextStart)
                return BadBox{period, false,
                              QStringLiteral("%1の終了時刻が%2の開始時刻より後です").arg(name(period), name(next))};
            // One comparison is enough, because each later period is compared with its own next
            // period when the loop reaches it.
            break;
        }
    }
    return std::nullopt;
}

PeriodBoxes SavePeriodTimes(const QSqlDatabase& master, const PeriodBoxes& boxes)
{
    // The message of the first bad box becomes the failure, and nothing is written.
    if (const std::optional<BadBox> bad = findBadBox(boxes))
        throw platform::Failure(bad->message);
    QStringList assignments;
    QStringList columns;
    QVariantList values;
    PeriodBoxes result;
    for (int period = 1; period <= kPeriods; ++period) {
        const QString start = QStringLiteral("FHM%1").arg(period);
        const QString end = QStringLiteral("THM%1").arg(period);
        columns << start << end;
        assignments << start + QStringLiteral(" = ?") << end + QStringLiteral(" = ?");
        // Columns FHMn and THMn for period n get the stored values in this same order, so the
        // placeholders line up with the values.
        values << stored(boxes.start[period - 1]) << stored(boxes.end[period - 1]);
        // The result holds what the boxes should show after saving: "HH:mm" text or empty.
        result.start[period - 1] = boxTime(boxes.start[period - 1]).value_or(QString());
        result.end[period - 1] = boxTime(boxes.end[period - 1]).value_or(QString());
    }
    platform::SqlTransaction transaction(master);
    // Every row, should there be more than one: the first counts for its readers, and none keeps old times.
    QSqlQuery update = platform::runSql(
        master, QStringLiteral("UPDATE Periodlist SET %1").arg(assignments.join(QStringLiteral(", "))), values);
    // If the table has no row yet, one row is inserted with the same columns and values.
    if (update.numRowsAffected() == 0) {
        QStringList marks;
        for (qsizetype i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        platform::runSql(master,
                         QStringLiteral("INSERT INTO Periodlist (%1) VALUES (%2)")
                             .arg(columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                         values);
    }
    // The commit is reached only when the update, and any insert, completed without throwing.
    transaction.commit();
    return result;
}

} // namespace periodlist
