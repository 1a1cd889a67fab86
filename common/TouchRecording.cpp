#include "TouchRecording.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include <QPointer>
#include <QSqlDriver>
#include <exception>
#include <unordered_map>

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

// A reader intake records thousands of touches in one transaction, so the three statements are prepared
// once per connection and reused. An entry is only trusted while it belongs to the same driver and the same
// native connection handle; a connection closed and opened again in place can get its old handle address
// back, so a cached statement that fails is prepared afresh once (see lookUp).
struct Statements {
    QPointer<QSqlDriver> driver;
    QVariant handle;
    bool fresh = false; // prepared during this call
    QSqlQuery select;
    QSqlQuery insert;
    QSqlQuery update;
};

// The driver's handle is a QVariant holding the native connection pointer (sqlite3*, PGconn*).
bool sameHandle(const QVariant& a, const QVariant& b)
{
    return a.isValid() && b.isValid() && a.metaType() == b.metaType()
        && a.metaType().sizeOf() == int(sizeof(void*))
        && *static_cast<void* const*>(a.constData()) == *static_cast<void* const*>(b.constData());
}

void prepare(Statements& entry, const QSqlDatabase& db)
{
    entry.driver.clear(); // stays invalid should a prepare fail
    entry.select = platform::prepareSql(db, kSelect);
    entry.insert = platform::prepareSql(db, kInsert);
    entry.update = platform::prepareSql(db, kUpdate);
    entry.driver = db.driver();
    entry.handle = db.driver()->handle();
    entry.fresh = true;
}

Statements& statementsFor(const QSqlDatabase& db)
{
    // Never destroyed: the queries must not outlive their drivers' plug-in at program exit.
    static auto* cache = new std::unordered_map<QString, Statements>();
    Statements& entry = (*cache)[db.connectionName()];
    entry.fresh = false;
    if (entry.driver.isNull() || entry.driver != db.driver() || !sameHandle(entry.handle, db.driver()->handle()))
        prepare(entry, db);
    return entry;
}

// Runs the look-up; a cached statement that the session no longer knows is prepared again and retried.
// Should the retry fail too, the first error is the one the caller sees.
void lookUp(Statements& statements, const QSqlDatabase& db, const QVariantList& key)
{
    try {
        platform::execPrepared(statements.select, key);
    } catch (const platform::Failure&) {
        if (statements.fresh)
            throw;
        const std::exception_ptr first = std::current_exception();
        try {
            prepare(statements, db);
            platform::execPrepared(statements.select, key);
        } catch (const platform::Failure&) {
            std::rethrow_exception(first);
        }
    }
}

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

    Statements& statements = statementsFor(context.attendance);
    lookUp(statements, context.attendance, key);
    const bool exists = statements.select.next();

    QVariant entry, exit, code, codeText;
    if (exists) {
        entry = platform::field(statements.select, QStringLiteral("Stime"));
        exit = platform::field(statements.select, QStringLiteral("Etime"));
        code = platform::field(statements.select, QStringLiteral("Shantei"));
        codeText = platform::field(statements.select, QStringLiteral("ShanteiN"));
    } else {
        // A new row's other columns start without a value.
        entry = exit = codeText = QVariant(QMetaType::fromType<QString>());
        code = QVariant(QMetaType::fromType<int>());
    }
    // Release the read before writing: SQLite refuses some writes while a statement is still stepping.
    statements.select.finish();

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
        platform::execPrepared(statements.update, QVariantList{entryValue, exitValue, code, codeText} + key);
    else
        platform::execPrepared(statements.insert, key + QVariantList{entryValue, exitValue, code, codeText});
}

} // namespace common
