#include "TouchRecording.h"
#include "platform/Database.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include "common/schema/Schema.h"

#include <QHash>
#include <algorithm>
#include <QSet>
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
constexpr size_t kLessonsPerRead = 50;

// The rows of some lessons (date, period, subject), each lesson's in the order the keyed look-up finds them.
QString selectLessons(size_t lessons)
{
    return QStringLiteral("SELECT Sdate, Sjigen, Skamoku, Sgno, Stime, Etime, Shantei, ShanteiN FROM 出席データ WHERE ")
           + QStringList(static_cast<qsizetype>(lessons), QStringLiteral("(Sdate = ? AND Sjigen = ? AND Skamoku = ?)"))
                 .join(QStringLiteral(" OR "));
}


// A null QString is bound as SQL NULL; key columns and emptied times must hold the empty text instead.
QString text(const QString& value)
{
    return value.isNull() ? QStringLiteral("") : value;
}

// The key of a raw row: card, date, period, subject.
struct RowKey {
    QString card;
    QString date;
    int period = 0;
    QString subject;
    bool operator==(const RowKey&) const = default;
};

size_t qHash(const RowKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.card, key.date, key.period, key.subject);
}

struct RowKeyHash {
    size_t operator()(const RowKey& key) const noexcept { return qHash(key); }
};

// The bytes of a time or date already in its stored form, which normalizing would give back unchanged.
bool twoDigitsAt(const QString& text, int at, int below)
{
    const char16_t a = text.at(at).unicode(), b = text.at(at + 1).unicode();
    return a >= u'0' && a <= u'9' && b >= u'0' && b <= u'9' && (a - u'0') * 10 + (b - u'0') < below;
}

bool isStoredTimeForm(const QString& text)
{
    return text.size() == 8 && text.at(2) == u':' && text.at(5) == u':' && twoDigitsAt(text, 0, 24)
           && twoDigitsAt(text, 3, 60) && twoDigitsAt(text, 6, 60);
}

bool isStoredDateForm(const QString& text)
{
    if (text.size() != 8 || text.at(2) != u'/' || text.at(5) != u'/' || !twoDigitsAt(text, 0, 100)
        || !twoDigitsAt(text, 3, 13) || !twoDigitsAt(text, 6, 32))
        return false;
    auto number = [&](int at) { return (text.at(at).unicode() - u'0') * 10 + (text.at(at + 1).unicode() - u'0'); };
    return QDate::isValid(2000 + number(0), number(3), number(6));
}

// A stored time in the "hh:mm:ss" form the text comparisons need (rows put back by other writers may
// hold "9:05:00"); anything that is not a time stays as it is.
QString storedTime(const QString& value)
{
    if (value.isEmpty() || isStoredTimeForm(value))
        return value; // nothing to normalize: no new text
    return platform::values::normalizeTime(value).value_or(value);
}

// One raw row as the recording sees it: the values read (or those of a new row) and what the touches changed.
struct RowState {
    bool exists = false;
    QVariant entry, exit, code, codeText;
};

RowState newRow()
{
    // A new row's other columns start without a value.
    RowState row;
    row.entry = row.exit = row.codeText = QVariant(QMetaType::fromType<QString>());
    row.code = QVariant(QMetaType::fromType<int>());
    return row;
}

// The date, time and period of a touch in their stored forms; throws before anything is read.
struct CheckedTouch {
    QString date;
    QString time;
};

CheckedTouch check(const QString& cardNo, const QString& date, const QString& time, int period,
                   const QString& subject)
{
    if (!isTouchKey(cardNo))
        throw platform::Failure(QStringLiteral("カード番号が正しくありません"));
    if (!isTouchKey(subject))
        throw platform::Failure(QStringLiteral("科目コードが正しくありません"));
    // A reader line's touch comes in the stored forms already: kept as it is, without a new text.
    if (isStoredDateForm(date) && isStoredTimeForm(time) && period >= 0 && period <= kPeriodsPerDay)
        return {date, time};
    const std::optional<QString> lessonDate = platform::values::normalizeShortDate(date);
    if (!lessonDate)
        throw platform::Failure(QStringLiteral("日付が正しくありません（%1）").arg(date));
    const std::optional<QString> touchTime = platform::values::normalizeTime(time);
    if (!touchTime)
        throw platform::Failure(QStringLiteral("時刻が正しくありません（%1）").arg(time));
    if (period < 0 || period > kPeriodsPerDay)
        throw platform::Failure(QStringLiteral("時限が正しくありません（%1）").arg(period));
    return {*lessonDate, *touchTime};
}

// The rules of one touch t, applied to the row in memory.
// rowThere: the row exists at this touch, stored or made by an earlier touch of the same batch.
void fold(const AppContext& context, RowState& row, const QString& t, TouchMode mode, int period, bool rowThere)
{
    const QString storedEntry = storedTime(row.entry.toString());
    const QString storedExit = storedTime(row.exit.toString());
    // A reader touch at the stored entry time, to the second, is that very touch read again (a file read a
    // second time, a copy of it imported): it changes nothing. Otherwise a late student's one touch read
    // again would become his exit.
    const bool readerTouch = mode == TouchMode::ReaderTouch;
    if (rowThere && readerTouch && !storedEntry.isEmpty() && t == storedEntry)
        return;
    QString stime = storedEntry;
    QString etime = storedExit;
    bool entryChanged = false, exitChanged = false;
    if (rowThere) {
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
        // A reader touch that leaves both times as they were (the stored exit read again) is the same touch
        // too: the judgement stays, also one that re-judging or a correction gave the row.
        if (rowThere && readerTouch && stime == storedEntry && etime == storedExit)
            return;
        const int judged = judgementOfTimes(stime, etime, start);
        row.code = judged;
        row.codeText = judgementText(judged);
    } else {
        // Outside every period: the earliest touch is the entry, the latest the exit, and nothing is judged.
        if (stime.isEmpty() || !later(t, stime))
            setEntry(t);
        else if (etime.isEmpty() || later(t, etime))
            setExit(t);
    }
    // Untouched times stay as they were read, so a missing value is not turned into an empty text.
    if (entryChanged)
        row.entry = text(stime);
    if (exitChanged)
        row.exit = text(etime);
}

void store(const AppContext& context, const RowState& row, const QVariantList& key)
{
    if (row.exists)
        platform::execPrepared(platform::cachedStatement(context.attendance, kUpdate),
                               QVariantList{row.entry, row.exit, row.code, row.codeText} + key);
    else
        platform::execPrepared(platform::cachedStatement(context.attendance, kInsert),
                               key + QVariantList{row.entry, row.exit, row.code, row.codeText});
}

} // namespace

bool isTouchKey(QStringView value)
{
    return schema::fitsKeyColumn(value);
}

void RecordTouch(AppContext& context, const QString& cardNo, const QString& date, const QString& time,
                 TouchMode mode, int period, const QString& subject)
{
    // Checked before anything is read, so that a bad line reaches no table and the caller can name it.
    const CheckedTouch checked = check(cardNo, date, time, period, subject);
    const QVariantList key{text(cardNo), checked.date, period, text(subject)};

    QSqlQuery& select = platform::cachedStatement(context.attendance, kSelect);
    platform::execPrepared(select, key);
    RowState row = newRow();
    row.exists = select.next();
    if (row.exists) {
        row.entry = platform::field(select, common::col::Stime);
        row.exit = platform::field(select, common::col::Etime);
        row.code = platform::field(select, common::col::Shantei);
        row.codeText = platform::field(select, common::col::ShanteiN);
    }
    // Release the read before writing: an engine may refuse some writes while a statement is still stepping.
    select.finish();

    fold(context, row, checked.time, mode, period, row.exists);
    context.currentPeriod = period;
    store(context, row, key);
}

void RecordTouches(AppContext& context, const std::vector<Touch>& touches)
{
    struct Pending {
        const RowKey* key; // in the index below, where it stays put
        RowState row;
    };
    // Every touch is checked before anything is read, as with RecordTouch.
    std::vector<CheckedTouch> checked;
    checked.reserve(touches.size());
    for (const Touch& touch : touches)
        checked.push_back(check(touch.cardNo, touch.date, touch.time, touch.period, touch.subject));

    // The rows are read here and written back at the end: no other intake may change them in between.
    platform::lockTableForWriting(context.attendance, QStringLiteral("出席データ"));

    // The stored rows of the lessons touched, read with the look-up RecordTouch makes for each touch, less
    // the card: a row it would not find (NULL in a key column, a period that does not equal the whole
    // number) is not read here either, and a touch on its key gets a row of its own.
    struct Lesson {
        QString date;
        int period;
        QString subject;
    };
    std::vector<Lesson> lessons;
    QSet<RowKey> lessonsSeen; // keys without a card
    for (size_t i = 0; i < touches.size(); ++i) {
        RowKey lesson{QString(), checked[i].date, touches[i].period, text(touches[i].subject)};
        if (lessonsSeen.contains(lesson))
            continue;
        lessons.push_back({lesson.date, lesson.period, lesson.subject});
        lessonsSeen.insert(std::move(lesson));
    }
    QHash<RowKey, RowState> stored;
    for (size_t first = 0; first < lessons.size(); first += kLessonsPerRead) {
        const size_t count = std::min(lessons.size() - first, kLessonsPerRead);
        QVariantList values;
        for (size_t i = first; i < first + count; ++i)
            values << lessons[i].date << lessons[i].period << lessons[i].subject;
        platform::NativeQuery rows(context.attendance, selectLessons(count), values);
        while (rows.next()) {
            const std::optional<qint64> period = rows.wholeNumber(1);
            if (rows.isNull(0) || rows.isNull(2) || rows.isNull(3) || !period)
                continue;
            RowKey key{rows.text(3), rows.text(0), static_cast<int>(*period), rows.text(2)};
            if (stored.contains(key))
                continue; // the first row of a key, as a single look-up finds it
            RowState row;
            row.exists = true;
            row.entry = rows.value(4);
            row.exit = rows.value(5);
            row.code = rows.value(6);
            row.codeText = rows.value(7);
            stored.insert(std::move(key), row);
        }
    }

    // Each row takes its touches in their order and is written once.
    std::vector<Pending> pending;
    std::unordered_map<RowKey, size_t, RowKeyHash> index;
    index.reserve(touches.size());
    for (size_t i = 0; i < touches.size(); ++i) {
        const Touch& touch = touches[i];
        const auto [found, first] =
            index.try_emplace(RowKey{text(touch.cardNo), checked[i].date, touch.period, text(touch.subject)},
                              pending.size());
        if (first) {
            const auto existing = stored.constFind(found->first);
            pending.push_back({&found->first, existing != stored.constEnd() ? existing.value() : newRow()});
        }
        Pending& pendingRow = pending[found->second];
        // A row made by an earlier touch of the batch is there for this one.
        fold(context, pendingRow.row, checked[i].time, touch.mode, touch.period, pendingRow.row.exists || !first);
        context.currentPeriod = touch.period;
    }

    // Written through the engine's own client: thousands of rows through Qt's drivers cost more than the
    // engine's work (on a server a round trip each). The stored rows first, then the new ones in order.
    QVariantList values;
    values.reserve(8);
    platform::BulkStatement update(context.attendance, kUpdate);
    for (const Pending& row : pending) {
        if (!row.row.exists)
            continue;
        const RowKey& key = *row.key;
        values.clear();
        values << row.row.entry << row.row.exit << row.row.code << row.row.codeText << key.card << key.date
               << key.period << key.subject;
        update.add(values);
    }
    update.flush();
    platform::BulkInsert insert(context.attendance, common::table::kRawAttendance,
                                {common::col::Sgno, common::col::Sdate, common::col::Sjigen, common::col::Skamoku,
                                 common::col::Stime, common::col::Etime, common::col::Shantei, common::col::ShanteiN});
    for (const Pending& row : pending) {
        if (row.row.exists)
            continue;
        const RowKey& key = *row.key;
        values.clear();
        values << key.card << key.date << key.period << key.subject << row.row.entry << row.row.exit << row.row.code
               << row.row.codeText;
        insert.add(values);
    }
    insert.finish();
}

} // namespace common
