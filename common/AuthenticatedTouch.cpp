/*
 * Records a typed time into 出席認証データ. It validates the date, time and period, reads the card's row
 * of the lesson, places the time as entry or exit by comparing hh:mm:ss texts, judges the row
 * against the period start, and writes it back with UPDATE or INSERT. The returned value is the
 * stored code as a whole number.
 */
#include "AuthenticatedTouch.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace common {

namespace {

using platform::values::compareText;

// A stored time in the "hh:mm:ss" form the text comparisons need; anything else stays as it is.
QString storedTime(const QVariant& value)
{
    // Times that normalise take the hh:mm:ss form; any other text is kept, so the comparisons
    // still run on it.
    const QString text = value.toString();
    return platform::values::normalizeTime(text).value_or(text);
}

// Text order matches time order in hh:mm:ss form, so "09:05:00" is later than "08:59:30".
bool later(const QString& a, const QString& b) { return compareText(a, b) > 0; }

const QString kEmpty = QStringLiteral("");

} // namespace

std::optional<int> RecordAuthenticatedTouch(const AppContext& context, const QString& cardNo, const QString& date,
                                            const QString& time, TouchMode mode, int period, const QString& subject)
{
    // All three checks run before any database access.
    const std::optional<QString> lessonDate = platform::values::normalizeShortDate(date.trimmed());
    if (!lessonDate)
        throw platform::Failure(QStringLiteral("日付が正しくありません（%1）").arg(date));
    const std::optional<QString> touchTime = platform::values::normalizeTime(time.trimmed());
    if (!touchTime)
        throw platform::Failure(QStringLiteral("時刻が正しくありません（%1）").arg(time));
    if (period < 0 || period > kMaxPeriods)
        throw platform::Failure(QStringLiteral("時限が正しくありません（%1）").arg(period));
    const QString t = *touchTime;
    // A null card or subject is bound as empty text, because a NULL parameter would never match
    // with "= ?".
    const QVariantList key{cardNo.isNull() ? kEmpty : cardNo, *lessonDate, period,
                           subject.isNull() ? kEmpty : subject};

    // A new row's other columns start without a value.
    QVariant entry(QMetaType::fromType<QString>());
    QVariant exit(QMetaType::fromType<QString>());
    QVariant code(QMetaType::fromType<int>());
    QVariant codeText(QMetaType::fromType<QString>());
    // exists decides between UPDATE and INSERT below.
    bool exists = false;
    {
        QSqlQuery row = platform::runSql(context.attendance,
                                         QStringLiteral("SELECT Stime, Etime, Shantei, ShanteiN FROM 出席認証データ "
                                                        "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                                         key);
        // Only the first matching row is read, while the UPDATE below sets every row with this
        // key.
        exists = row.next();
        if (exists) {
            entry = platform::field(row, common::col::Stime);
            exit = platform::field(row, common::col::Etime);
            code = platform::field(row, common::col::Shantei);
            codeText = platform::field(row, common::col::ShanteiN);
        }
    }
    // On an existing row, EntryTime clears the entry, and every mode except ExitTime also clears
    // the exit, so the new time is placed afresh. With EntryTime and a row of 08:50/10:20, both
    // are cleared and the new time becomes the entry.
    if (exists) {
        if (mode == TouchMode::EntryTime)
            entry = kEmpty;
        if (mode != TouchMode::ExitTime)
            exit = kEmpty;
    }

    const QString stime = storedTime(entry);
    const QString etime = storedTime(exit);
    // t has already passed normalizeTime, so its parse is taken directly.
    const QTime at = *platform::values::parseTime(t);
    if (period != 0) {
        // The period's start comes from the context's table, indexed by period number 1..14.
        const QTime start = context.periods.start[period];
        // With no entry time, the typed time becomes the entry whatever the start.
        if (stime.isEmpty()) {
            entry = t;
        } else if (at < start) {
            // Before the start the latest time is the entry time.
            if (later(t, stime))
                entry = t;
        } else if (etime.isEmpty()) {
            // Midnight stands for "no time" in the correction dialog's boxes.
            exit = at == QTime(0, 0, 0) ? kEmpty : t;
        } else if (later(t, etime)) {
            // Only a later time replaces the exit. With start 09:00, entry 08:55 and exit 10:00, a
            // touch at 10:30 makes the exit 10:30, and one at 09:40 changes nothing.
            exit = t;
        }
        // The row is judged on its times after the placement, and both the code and its text are
        // replaced.
        const int judged = judgementOfTimes(storedTime(entry), storedTime(exit), start);
        code = judged;
        codeText = judgementText(judged);
    } else {
        // Outside every period the earliest time is the entry, the latest the exit; nothing is judged.
        if (stime.isEmpty() || !later(t, stime))
            entry = t;
        else if (etime.isEmpty() || later(t, etime))
            exit = t;
    }

    // The code columns are written as they stand, so for period 0 an existing row keeps its read
    // code and a new row stores none.
    if (exists)
        platform::runSql(context.attendance,
                         QStringLiteral("UPDATE 出席認証データ SET Stime = ?, Etime = ?, Shantei = ?, ShanteiN = ? "
                                        "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                         QVariantList{entry, exit, code, codeText} + key);
    else
        platform::runSql(context.attendance,
                         QStringLiteral("INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                        "ShanteiN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         key + QVariantList{entry, exit, code, codeText});

    // A stored code that is missing, or not a whole number, comes back as nullopt.
    if (code.isNull() || !code.isValid())
        return std::nullopt;
    if (const auto number = platform::values::toWholeNumber(code.toString()))
        return *number;
    return std::nullopt;
}

} // namespace common
