#include "TouchRecording.h"
#include "platform/Database.h"
#include "platform/Values.h"

namespace common {

namespace {

const QString kSelect = QStringLiteral(
    "SELECT Stime, Etime, Shantei, ShanteiN FROM 出席データ"
    " WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?");
const QString kInsert = QStringLiteral(
    "INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN)"
    " VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
const QString kUpdate = QStringLiteral(
    "UPDATE 出席データ SET Stime = ?, Etime = ?, Shantei = ?, ShanteiN = ?"
    " WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?");

// A null QString is bound as SQL NULL; key columns and emptied times must hold the empty text instead.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// A stored time in the "hh:mm:ss" form the text comparisons need (rows put back by other writers may
// hold "9:05:00"); anything that is not a time stays as it is.
QString storedTime(const QString& value)
{
    return platform::values::normalizeTime(value).value_or(value);
}

// Stime at or before the period start, compared as a time of day.
bool onTime(const QString& entry, const QTime& start)
{
    if (const std::optional<QTime> time = platform::values::parseTime(entry))
        return *time <= start;
    return platform::values::compareText(entry, platform::values::toTimeText(start)) <= 0;
}

} // namespace

void RecordTouch(AppContext& context, const QString& cardNo, const QString& date, const QString& time,
                 TouchMode mode, int period, const QString& subject)
{
    // Checked before anything is read, so that a bad line reaches no table and the caller can name it.
    const std::optional<QString> lessonDate = platform::values::normalizeShortDate(date);
    if (!lessonDate)
        throw platform::Failure(QStringLiteral("日付が正しくありません（%1）").arg(date));
    const std::optional<QString> touchTime = platform::values::normalizeTime(time);
    if (!touchTime)
        throw platform::Failure(QStringLiteral("時刻が正しくありません（%1）").arg(time));
    if (period < 0 || period > kPeriodsPerDay)
        throw platform::Failure(QStringLiteral("時限が正しくありません（%1）").arg(period));

    const QString t = *touchTime;
    const QVariantList key{text(cardNo), *lessonDate, period, text(subject)};

    // A reader intake records thousands of touches in one transaction: the statements are prepared once.
    QSqlQuery& select = platform::cachedStatement(context.attendance, kSelect);
    platform::execPrepared(select, key);
    const bool exists = select.next();

    QVariant entry, exit, code, codeText;
    if (exists) {
        entry = platform::field(select, QStringLiteral("Stime"));
        exit = platform::field(select, QStringLiteral("Etime"));
        code = platform::field(select, QStringLiteral("Shantei"));
        codeText = platform::field(select, QStringLiteral("ShanteiN"));
    } else {
        // A new row's other columns start without a value.
        entry = exit = codeText = QVariant(QMetaType::fromType<QString>());
        code = QVariant(QMetaType::fromType<int>());
    }
    // Release the read before writing: SQLite refuses some writes while a statement is still stepping.
    select.finish();

    QString stime = storedTime(entry.toString());
    QString etime = storedTime(exit.toString());
    bool entryChanged = false, exitChanged = false;
    if (exists) {
        if (mode == TouchMode::EntryTime && !stime.isEmpty()) {
            stime.clear();
            entryChanged = true;
        }
        if (mode != TouchMode::ExitTime && !etime.isEmpty()) {
            etime.clear();
            exitChanged = true;
        }
    }
    auto setEntry = [&](const QString& value) { stime = value; entryChanged = true; };
    auto setExit = [&](const QString& value) { etime = value; exitChanged = true; };
    auto later = [](const QString& a, const QString& b) { return platform::values::compareText(a, b) > 0; };

    if (period != 0) {
        const QTime start = context.periods.start[period];
        if (stime.isEmpty())
            setEntry(t);
        else if (*platform::values::parseTime(t) <= start) {
            // Among the touches up to the start, the latest one stays the entry time.
            if (later(t, stime))
                setEntry(t);
        } else if (etime.isEmpty() || later(t, etime)) {
            setExit(t);
        }
        int judged = onTime(stime, start) ? int(JudgementCode::Present) : int(JudgementCode::Late);
        // Any exit within the lesson makes it an early leave; the period's end is not looked at.
        if (!etime.isEmpty())
            judged = judged == int(JudgementCode::Present) ? int(JudgementCode::LeftEarly)
                                                           : int(JudgementCode::LateAndLeftEarly);
        code = judged;
        codeText = judgementText(judged);
    } else {
        // Outside every period: the earliest touch is the entry, the latest the exit, and nothing is judged.
        if (stime.isEmpty() || !later(t, stime))
            setEntry(t);
        else if (etime.isEmpty() || later(t, etime))
            setExit(t);
    }

    context.currentPeriod = period;

    // Untouched times go back as they were read, so a missing value is not turned into an empty text.
    const QVariant entryValue = entryChanged ? QVariant(text(stime)) : entry;
    const QVariant exitValue = exitChanged ? QVariant(text(etime)) : exit;
    if (exists)
        platform::execPrepared(platform::cachedStatement(context.attendance, kUpdate), QVariantList{entryValue, exitValue, code, codeText} + key);
    else
        platform::execPrepared(platform::cachedStatement(context.attendance, kInsert), key + QVariantList{entryValue, exitValue, code, codeText});
}

} // namespace common
