#include "LessonAuthentication.h"
#include "common/Judgement.h"
#include "common/StudentLookup.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include <QDate>
#include <QDateTime>
#include <QTime>
#include <optional>
#include <vector>

namespace rollgate {
namespace {

using platform::field;
using platform::fieldText;
using platform::runSql;

const QString kTitle = QStringLiteral("出席認証");

struct RawRow {
    QString cardNo;
    QVariant entry;     // Stime as stored (Null and empty text are both kept as they are)
    QVariant exit;      // Etime
    QVariant judgement; // Shantei, no value on rows outside every period
    QVariant judgementText;
};

bool isEmpty(const QVariant& value)
{
    return !value.isValid() || value.isNull() || value.toString().trimmed().isEmpty();
}

// An empty QVariant binds as NULL on both engines; keep the stored kind of "nothing" otherwise.
QVariant asBound(const QVariant& value)
{
    if (!value.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return value;
}

// -1, 0 or 1 by time of day; texts that are not times compare as texts.
int compareTimes(const QVariant& a, const QVariant& b)
{
    const auto ta = platform::values::parseTime(a.toString());
    const auto tb = platform::values::parseTime(b.toString());
    if (ta && tb)
        return *ta < *tb ? -1 : (*tb < *ta ? 1 : 0);
    return platform::values::compareText(a.toString(), b.toString());
}

// The earlier (or later) of two times; an empty one takes no part.
QVariant pickTime(const QVariant& stored, const QVariant& raw, bool later)
{
    if (isEmpty(stored))
        return isEmpty(raw) ? stored : raw;
    if (isEmpty(raw))
        return stored;
    const int order = compareTimes(raw, stored);
    return (later ? order > 0 : order < 0) ? raw : stored;
}

// The statements run for every raw row and every registered student are prepared once per connection:
// preparing them anew for each row cost more than running them, on PostgreSQL a round trip each way.
QSqlQuery& runCached(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = platform::cachedStatement(db, sql);
    platform::execPrepared(query, values);
    return query;
}

QVariant cachedScalar(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    QSqlQuery& query = runCached(db, sql, values);
    const QVariant value = query.next() ? query.value(0) : QVariant();
    query.finish();
    return value;
}

std::vector<RawRow> readRawRows(const QSqlDatabase& attendance, const LessonKey& lesson)
{
    auto query = runSql(attendance,
                        QStringLiteral("SELECT Sgno, Stime, Etime, Shantei, ShanteiN FROM 出席データ "
                                       "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                        {lesson.date, lesson.period, lesson.subject});
    std::vector<RawRow> rows;
    while (query.next()) {
        RawRow row;
        row.cardNo = fieldText(query, QStringLiteral("Sgno"));
        row.entry = field(query, QStringLiteral("Stime"));
        row.exit = field(query, QStringLiteral("Etime"));
        row.judgement = field(query, QStringLiteral("Shantei"));
        row.judgementText = field(query, QStringLiteral("ShanteiN"));
        rows.push_back(row);
    }
    return rows;
}

bool isTeacherGrade(const QSqlDatabase& master, const QString& cardNo)
{
    const std::optional<common::StudentRecord> student = common::lookupStudent(master, cardNo);
    return student && student->isTeacher();
}

// Every card holder of the lesson counts as registered for the subject, teachers by grade excepted.
void addRegistrations(const QSqlDatabase& master, const QSqlDatabase& attendance, const std::vector<RawRow>& rows,
                      const QString& subject)
{
    for (const RawRow& row : rows) {
        if (isTeacherGrade(master, row.cardNo))
            continue;
        const int registered =
            cachedScalar(attendance, QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE gno = ? AND kamoku = ?"),
                         {row.cardNo, subject})
                .toInt();
        if (registered == 0)
            runCached(attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"),
                      {row.cardNo, subject});
    }
}

// A card that the student master lacks gets a row with its number in place of a name.
void addUnknownCards(const QSqlDatabase& master, const std::vector<RawRow>& rows)
{
    for (const RawRow& row : rows) {
        if (!common::lookupStudent(master, row.cardNo))
            runCached(master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)"),
                      {row.cardNo, row.cardNo});
    }
}

void storeRows(const QSqlDatabase& attendance, const std::vector<RawRow>& rows, const LessonKey& target)
{
    const QString insertSql = QStringLiteral(
        "INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    for (const RawRow& row : rows) {
        const QVariantList key{row.cardNo, target.date, target.period, target.subject};
        QSqlQuery& stored = runCached(attendance,
                             QStringLiteral("SELECT Stime, Etime FROM 出席認証データ "
                                            "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                             key);
        const bool exists = stored.next();
        const QVariant storedEntry = exists ? field(stored, QStringLiteral("Stime")) : QVariant();
        const QVariant storedExit = exists ? field(stored, QStringLiteral("Etime")) : QVariant();
        stored.finish();

        const QVariantList newRow{row.cardNo,        target.date,        target.period,
                                  target.subject,    asBound(row.entry), asBound(row.exit),
                                  asBound(row.judgement), asBound(row.judgementText)};

        if (common::isTeacherCard(row.cardNo)) {
            // A teacher's card takes the raw judgement and the widest span of both rows; no statistics.
            if (!exists) {
                runCached(attendance, insertSql, newRow);
            } else {
                runCached(attendance,
                       QStringLiteral("UPDATE 出席認証データ SET Sgyo = ?, Sdate = ?, Sjigen = ?, Skamoku = ?, "
                                      "Shantei = ?, ShanteiN = ?, Stime = ?, Etime = ? "
                                      "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                       {row.cardNo, target.date, target.period, target.subject, newRow[6], newRow[7],
                        asBound(pickTime(storedEntry, row.entry, false)),
                        asBound(pickTime(storedExit, row.exit, true)), row.cardNo, target.date, target.period,
                        target.subject});
            }
            continue;
        }

        // A student's stored row keeps its entry and judgement; only a later exit time is taken over.
        QVariant mergedExit = storedExit;
        if (exists) {
            if (isEmpty(storedExit))
                mergedExit = row.exit;
            else if (!isEmpty(row.exit) && compareTimes(row.exit, storedExit) > 0)
                mergedExit = row.exit;
        }
        QVariant judgement = row.judgement;
        common::UpdateAttendanceStatus(attendance, common::StatusUpdateMode::ApplyJudgement, row.cardNo,
                                       target.subject, target.date, target.period, judgement);
        if (!exists) {
            runCached(attendance, insertSql, newRow);
        } else {
            runCached(attendance,
                   QStringLiteral("UPDATE 出席認証データ SET Etime = ? "
                                  "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                   {asBound(mergedExit), row.cardNo, target.date, target.period, target.subject});
        }
    }
}

// A registered student with nothing on the lesson's day is counted absent in his day windows.
// Returns false when the subject has no window row, so there is nothing to fill.
bool fillAbsentees(const QSqlDatabase& attendance, const LessonKey& target)
{
    auto first = runSql(attendance, QStringLiteral("SELECT Symd FROM 出欠状況データ WHERE kamoku = ? LIMIT 1"),
                        {target.subject});
    if (!first.next())
        return false;
    const QVariant windowStart = field(first, QStringLiteral("Symd"));
    first.finish();

    const auto start = common::stats::windowStartDate(windowStart);
    const auto lessonDate = platform::values::parseDate(target.date);
    if (!start || !lessonDate)
        return true;
    const int day = common::stats::dayIndex(*start, *lessonDate);
    if (!common::stats::isDayInWindow(day))
        return true;
    const QString cell = common::stats::dayColumn(day);

    QStringList students;
    {
        auto registrations =
            runSql(attendance, QStringLiteral("SELECT gno FROM 履修データ WHERE kamoku = ?"), {target.subject});
        while (registrations.next())
            students << fieldText(registrations, QStringLiteral("gno"));
    }

    const QString allDaysList = common::stats::dayColumnList();

    for (const QString& student : students) {
        QVariant rowStart = windowStart;
        QVariant subjectCell;
        {
            QSqlQuery& subjectRow = runCached(attendance,
                                     QStringLiteral("SELECT Symd, %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?")
                                         .arg(cell),
                                     {student, target.subject});
            if (subjectRow.next()) {
                rowStart = field(subjectRow, QStringLiteral("Symd"));
                subjectCell = field(subjectRow, cell);
                subjectRow.finish();
            } else {
                runCached(attendance, QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd) VALUES (?, ?, ?)"),
                       {student, target.subject, windowStart});
            }
        }
        if (!isEmpty(subjectCell))
            continue;

        runCached(attendance, QStringLiteral("UPDATE 出欠状況データ SET %1 = ? WHERE gno = ? AND kamoku = ?").arg(cell),
               {0, student, target.subject});

        const QString absences = QStringLiteral("99990");
        {
            QSqlQuery& absenceRow = runCached(
                attendance, QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(cell),
                {student, absences});
            if (!absenceRow.next()) {
                absenceRow.finish();
                runCached(attendance,
                       QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, %1) VALUES (?, ?, ?, ?)").arg(cell),
                       {student, absences, rowStart, 1});
            } else if (isEmpty(field(absenceRow, cell))) {
                absenceRow.finish();
                runCached(attendance,
                       QStringLiteral("UPDATE 出欠状況データ SET %1 = ? WHERE gno = ? AND kamoku = ?").arg(cell),
                       {1, student, absences});
            }
            absenceRow.finish();
        }

        const QString daySummary = QStringLiteral("99995");
        QVariantList cells;
        bool summaryExists = false;
        {
            QSqlQuery& summaryRow = runCached(
                attendance,
                QStringLiteral("SELECT %1 FROM 出欠状況データ WHERE gno = ? AND kamoku = ?").arg(allDaysList),
                {student, daySummary});
            summaryExists = summaryRow.next();
            for (int i = 1; i <= common::stats::kStatusWindowDays; ++i)
                cells << (summaryExists ? field(summaryRow, common::stats::dayColumn(i)) : QVariant());
            summaryRow.finish();
        }
        QVariant& today = cells[day - 1];
        if (isEmpty(today))
            today = 0;
        else if (platform::values::toWholeNumber(today.toString()) == 2)
            today = 1;
        common::stats::DayCells dayCells;
        for (int i = 0; i < common::stats::kStatusWindowDays; ++i)
            dayCells[i] = common::stats::cellValue(cells[i]);
        const int run = common::stats::trailingDaysWithoutAttendance(dayCells);
        if (!summaryExists)
            runCached(attendance,
                   QStringLiteral("INSERT INTO 出欠状況データ (gno, kamoku, Symd, %1, renzoku) VALUES (?, ?, ?, ?, ?)")
                       .arg(cell),
                   {student, daySummary, rowStart, today, run});
        else
            runCached(attendance,
                   QStringLiteral("UPDATE 出欠状況データ SET %1 = ?, renzoku = ? WHERE gno = ? AND kamoku = ?")
                       .arg(cell),
                   {today, run, student, daySummary});
    }
    return true;
}

enum class Commits { None, MasterOnly, Both };

// Steps that write; any Failure thrown here leaves the transactions to their guards.
AuthenticationOutcome writeLesson(common::AppContext& context, const LessonKey& source, const LessonKey& target,
                                  bool registerAll, bool proceed, AuthenticationProgress& progress, Commits& commits)
{
    platform::SqlTransaction attendanceWork(context.attendance);
    platform::SqlTransaction masterWork(context.master);

    const std::vector<RawRow> rows = readRawRows(context.attendance, source);
    if (registerAll)
        addRegistrations(context.master, context.attendance, rows, target.subject);
    addUnknownCards(context.master, rows);
    progress.show(3);

    if (proceed) {
        storeRows(context.attendance, rows, target);
        runSql(context.attendance,
               QStringLiteral("DELETE FROM 出席データ WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
               {source.date, source.period, source.subject});
        progress.show(10);
        if (fillAbsentees(context.attendance, target))
            progress.show(50);
        common::UpdateSubjectCounts(context.attendance, target.subject, target.date, target.period);
    }

    // The student master first: should the attendance commit fail after it, the added cards are all that
    // remains, which is harmless and is what a declined run leaves as well.
    masterWork.commit();
    commits = Commits::MasterOnly;
    attendanceWork.commit();
    commits = Commits::Both;
    return proceed ? AuthenticationOutcome::Completed : AuthenticationOutcome::Declined;
}

} // namespace

AuthenticationOutcome AuthenticateLesson(common::AppContext& context, const LessonKey& source,
                                         const LessonKey& target, AuthenticationProgress& progress)
{
    progress.begin();
    Commits commits = Commits::None;
    try {
        const QString subject = target.subject.trimmed();
        if (subject.isEmpty() || subject == QStringLiteral("0")) {
            platform::showMessage(QStringLiteral("科目を先に入力してください "), kTitle);
            return AuthenticationOutcome::SubjectMissing;
        }
        if (platform::scalarSql(context.master, QStringLiteral("SELECT COUNT(*) FROM Subjlist WHERE KMNO = ?"),
                                {target.subject})
                .toInt() == 0) {
            platform::showMessage(QStringLiteral("科目を先に入力してください "), kTitle);
            return AuthenticationOutcome::SubjectUnknown;
        }

        bool registerAll = false;
        {
            auto settings = runSql(context.master, QStringLiteral("SELECT * FROM 期"));
            if (!settings.next()) {
                platform::showMessage(QStringLiteral("初期設定ファイルがありません"), kTitle);
                return AuthenticationOutcome::NoSettings;
            }
            registerAll = platform::values::toNumber(fieldText(settings, QStringLiteral("risyu"))) == 1.0;
        }

        // Asked before anything is written, so that no transaction stays open while the question waits;
        // the registrations and cards are added whatever the answer, as they would be anyway.
        const int existing =
            platform::scalarSql(context.attendance,
                                QStringLiteral("SELECT COUNT(*) FROM 出席認証データ "
                                               "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                                {target.date, target.period, target.subject})
                .toInt();
        bool proceed = true;
        if (existing > 0)
            proceed = platform::dialogs().askYesNoCancel(
                          QStringLiteral("認証データがあります。日付・時限・科目を確認してください。"), kTitle) ==
                      platform::Answer::Yes;

        const AuthenticationOutcome outcome =
            writeLesson(context, source, target, registerAll, proceed, progress, commits);
        if (outcome == AuthenticationOutcome::Completed) {
            progress.reset();
            platform::showMessage(QStringLiteral("認証完了"), kTitle);
        }
        return outcome;
    } catch (const std::exception& error) {
        const QString detail = dynamic_cast<const platform::Failure*>(&error)
                                   ? static_cast<const platform::Failure&>(error).message()
                                   : QString::fromLocal8Bit(error.what());
        const QString what = commits == Commits::MasterOnly
                                 ? QStringLiteral("認証できませんでした。学生マスターに追加したカード番号のほかは、"
                                                  "認証前のままです。")
                                 : QStringLiteral("認証できませんでした。データは認証前のままです。");
        platform::showMessage(what + QLatin1Char('\n') + detail, kTitle);
        return AuthenticationOutcome::Failed;
    }
}

} // namespace rollgate
