/*
 * Reads and rewrites one date's raw touches in 出席データ for the authentication screen. It lists a
 * lesson's rows with names, colours and a student count, checks and stores the lateness limit,
 * re-judges against a limit or a late start time, and deletes a period's rows. Touches are read
 * and written on the attendance connection, while names and the stored limit use the master one.
 * Each re-judging pass runs inside its own transaction.
 */
#include "AuthenticationScreen.h"
#include "common/StudentNames.h"
#include "common/FolderMemory.h"
#include "common/Judgement.h"
#include "common/LatenessRejudge.h"
#include "common/StudentLookup.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace rollgate {
namespace {

using platform::fieldText;
using platform::runSql;

bool isTimeless(const QString& entry)
{
    // Blank text and both spellings of midnight mean no entry time; only the first listed row sets
    // LessonTouches::timeless.
    const QString text = entry.trimmed();
    return text.isEmpty() || text == QStringLiteral("0:00:00") || text == QStringLiteral("00:00:00");
}

} // namespace

std::optional<LessonTouches> ListLessonTouches(const common::AppContext& context, const LessonKey& lesson,
                                               TouchOrder order)
{
    // By entry time, rows with the same time fall back to card number.
    const QString orderBy = order == TouchOrder::ByCardNo ? QStringLiteral("Sgno") : QStringLiteral("Stime, Sgno");
    auto query = runSql(context.attendance,
                        QStringLiteral("SELECT Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, ShanteiN FROM 出席データ "
                                       "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ? ORDER BY %1")
                            .arg(orderBy),
                        {lesson.date, lesson.period, lesson.subject});
    LessonTouches touches;
    // first stays true when the query returns no row, which is how an empty lesson is turned into
    // nullopt.
    bool first = true;
    while (query.next()) {
        if (first) {
            first = false;
            touches.date = fieldText(query, common::col::Sdate);
            touches.period = platform::field(query, common::col::Sjigen).toInt();
            touches.subject = fieldText(query, common::col::Skamoku);
            touches.timeless = isTimeless(fieldText(query, common::col::Stime));
        }
        TouchListRow row;
        row.cardNo = fieldText(query, common::col::Sgno);
        row.entryTime = fieldText(query, common::col::Stime);
        row.exitTime = fieldText(query, common::col::Etime);
        row.judgementText = fieldText(query, common::col::ShanteiN);
        touches.rows.push_back(row);
    }
    if (first)
        return std::nullopt;
    // The query is finished before the master lookups below run.
    query.finish();

    const auto name = SubjectName(context.master, touches.subject);
    // For example, code 12 with a name in Subjlist gives "12-" followed by that name.
    touches.subjectItem = name ? touches.subject + QLatin1Char('-') + *name : kUnknownSubject;

    for (TouchListRow& row : touches.rows) {
        const std::optional<common::StudentRecord> student = common::lookupStudent(context.master, row.cardNo);
        const bool teacher = student && student->isTeacher();
        row.name = student ? student->name : common::kMissingStudentName;
        // A teacher's judgement is blanked, so a teacher's row is never Flagged and shows no
        // judgement.
        if (teacher)
            row.judgementText.clear();
        // Precedence: unknown card, then teacher, then a judgement text; a known student without a
        // judgement stays Plain.
        if (!student)
            row.state = TouchRowState::UnknownCard;
        else if (teacher)
            row.state = TouchRowState::Teacher;
        else if (!row.judgementText.isEmpty())
            row.state = TouchRowState::Flagged;
        // A card that isTeacherCard accepts is left out of the count even when the master lacks
        // it.
        if (!teacher && !common::isTeacherCard(row.cardNo))
            ++touches.students;
    }
    return touches;
}

std::optional<QString> SubjectName(const QSqlDatabase& master, const QString& code)
{
    auto query = runSql(master, QStringLiteral("SELECT KMNA FROM Subjlist WHERE KMNO = ?"), {code});
    if (!query.next())
        return std::nullopt;
    return fieldText(query, common::col::KMNA);
}

LimitCheck CheckLatenessLimit(const QString& text, int* minutes)
{
    // Negative numbers and non-numbers give NotMinutes, 60 and above gives TooLarge.
    const auto value = platform::values::toWholeNumber(text);
    if (!value || *value < 0)
        return LimitCheck::NotMinutes;
    if (*value > 59)
        return LimitCheck::TooLarge;
    // minutes is optional and is written only for a valid limit.
    if (minutes)
        *minutes = *value;
    return LimitCheck::Valid;
}

void ChangeLatenessLimit(common::AppContext& context, const QString& date, int period, int minutes,
                         const QString& lateStartText)
{
    // The limit is stored before the period check, so it is kept even for period 0.
    common::SaveFolder(context.master, common::LatenessLimit, QString::number(minutes));
    // Touches outside every period (period 0) carry no judgement and have no start to judge against.
    if (period < 1 || period > common::kPeriodsPerDay)
        return;
    // If RejudgeLateness throws, commit is never reached.
    platform::SqlTransaction work(context.attendance);
    common::RejudgeLateness(context, date, period, minutes, lateStartText);
    work.commit();
}

std::optional<QTime> ParseLateStart(const QString& text)
{
    const auto time = platform::values::parseTime(text);
    // Midnight counts as no late start, the same zero time that isTimeless treats as empty.
    if (!time || *time == QTime(0, 0, 0))
        return std::nullopt;
    return time;
}

int RejudgeWithLateStart(common::AppContext& context, const QString& date, int period, const QTime& lateStart,
                         int limitMinutes)
{
    // A period outside 0..kMaxPeriods measures the limit from midnight.
    const QTime periodStart = period >= 0 && period <= common::kMaxPeriods ? context.periods.start[period]
                                                                          : QTime(0, 0, 0);
    // The limit counts from the period's start, not from the late start time.
    const QTime limit = periodStart.addSecs(limitMinutes * 60);

    struct Row {
        QString card, subject;
        QVariant entry, judgement;
    };
    // All rows are read and the query is closed before any update runs on the same connection.
    std::vector<Row> rows;
    {
        auto query = runSql(context.attendance,
                            QStringLiteral("SELECT Sgno, Skamoku, Stime, Shantei FROM 出席データ "
                                           "WHERE Sdate = ? AND Sjigen = ?"),
                            {date, period});
        while (query.next())
            rows.push_back({fieldText(query, common::col::Sgno), fieldText(query, common::col::Skamoku),
                            platform::field(query, common::col::Stime),
                            platform::field(query, common::col::Shantei)});
    }

    platform::SqlTransaction work(context.attendance);
    for (const Row& row : rows) {
        if (row.judgement.isNull() || row.judgement.toString().trimmed().isEmpty())
            continue;
        const auto code = platform::values::toWholeNumber(row.judgement.toString());
        // Only codes 0..4 are re-judged, and LeftEarly is excluded from them.
        if (!code || *code == static_cast<int>(common::JudgementCode::LeftEarly) || *code < 0 || *code > 4)
            continue;
        const auto t = platform::values::parseTime(row.entry.toString());
        if (!t)
            continue; // a row without an entry time has nothing to judge by
        common::JudgementCode judged;
        // Example: the period starts at 9:00 with a 10-minute limit, so the limit is 9:10, and the
        // late start is 9:05. Entry 9:03 is Present, 9:07 is Late and 9:12 is Absent.
        if (lateStart < limit) {
            if (*t < lateStart)
                judged = common::JudgementCode::Present;
            else if (*t < limit)
                judged = common::JudgementCode::Late;
            else
                judged = common::JudgementCode::Absent;
        } else {
            // When the late start is at or after the limit, nobody is Late; an entry exactly at
            // the late start is still Present.
            judged = *t <= lateStart ? common::JudgementCode::Present : common::JudgementCode::Absent;
        }
        const int value = static_cast<int>(judged);
        // Both the code and its text are written, so the two stay in step; the row is keyed by
        // card, date, period and subject.
        runSql(context.attendance,
               QStringLiteral("UPDATE 出席データ SET Shantei = ?, ShanteiN = ? "
                              "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
               {value, common::judgementText(value), row.card, date, period, row.subject});
    }
    work.commit();
    // The count includes the rows that were skipped above.
    return static_cast<int>(rows.size());
}

void DeletePeriodTouches(common::AppContext& context, const QString& date, int period)
{
    // No period check and no transaction; rows of period 0 are deleted too.
    runSql(context.attendance, QStringLiteral("DELETE FROM 出席データ WHERE Sdate = ? AND Sjigen = ?"),
           {date, period});
}

} // namespace rollgate
