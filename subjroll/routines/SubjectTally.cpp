/*
 * Reads one subject's rows from the lesson-tally table, where the lesson-list kind holds the dates
 * and the student-tally kind holds one row per student. It also turns dates into headings and
 * counts into rate text. StudentLookup and RegistrationLookup each prepare one query in their
 * constructor and re-run it per student, so an export costs two lookups per tally row.
 */
#include "SubjectTally.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace subjroll {

using namespace common::stats;

int LessonList::heldCount() const
{
    int count = 0;
    // Counts every filled slot, so a gap does not stop it. Dates in slots 1 to 3 and 5 give 4,
    // while leadingDates() stops after 3.
    for (const QVariant& slot : shuseki)
        if (isFilledSlot(slot))
            ++count;
    return count;
}

QStringList LessonList::leadingDates() const
{
    QStringList dates;
    for (const QVariant& slot : shuseki) {
        if (!isFilledSlot(slot))
            break;
        dates << slot.toString();
    }
    return dates;
}

LessonSlots readSlots(const QSqlQuery& query)
{
    LessonSlots shuseki;
    for (int i = 1; i <= kMaxLessonsPerSubject; ++i)
        shuseki[i - 1] = platform::field(query, slotColumn(i));
    return shuseki;
}

std::optional<LessonList> readLessonList(const QSqlDatabase& attendance, const QString& subject)
{
    QSqlQuery query = platform::runSql(
        attendance, QStringLiteral("SELECT %1 FROM %2 WHERE kamoku = ? AND kbn = ?").arg(slotColumnList(), kLessonTallyTable),
        {subject, static_cast<int>(TallyKind::LessonList)});
    if (!query.next())
        return std::nullopt;
    return LessonList{readSlots(query)};
}

MonthDay monthDayOf(const QString& dateText)
{
    const std::optional<QDate> date = platform::values::parseDate(dateText);
    // A date of April 8 gives month "4" and day "8", hence the CSV heading "4/8". A text that
    // parses as no date keeps the whole text as the day and has no month, so its heading is that
    // text.
    if (!date)
        return {QString(), dateText};
    return {QString::number(date->month()), QString::number(date->day())};
}

QString csvDateHeading(const QString& dateText)
{
    const MonthDay monthDay = monthDayOf(dateText);
    return monthDay.month.isEmpty() ? monthDay.day : monthDay.month + u'/' + monthDay.day;
}

// The attended order puts rows with a null count first, then sorts by count ascending, then by
// number. Counts NULL, 3, 3, 5 on numbers b, c, a, d come out as b, a, c, d.
QString attendedOrderTerms(const QString& scntColumn, const QString& numberColumn)
{
    // Engines differ on where Null sorts: say it explicitly.
    return QStringLiteral("CASE WHEN %1 IS NULL THEN 0 ELSE 1 END, %1, %2").arg(scntColumn, numberColumn);
}

std::vector<TallyRow> readTallyRows(const QSqlDatabase& attendance, const QString& subject, ReviewOrder order)
{
    const QString orderBy = order == ReviewOrder::ByNumber ? QStringLiteral("Gno")
                                                           : attendedOrderTerms(QStringLiteral("scnt"), QStringLiteral("Gno"));
    QSqlQuery query = platform::runSql(
        attendance,
        QStringLiteral("SELECT Gno, jcnt, scnt, %1 FROM %2 WHERE kamoku = ? AND kbn = ? ORDER BY %3")
            .arg(slotColumnList(), kLessonTallyTable, orderBy),
        {subject, static_cast<int>(TallyKind::StudentTally)});
    std::vector<TallyRow> rows;
    while (query.next())
        rows.push_back({platform::fieldText(query, common::col::Gno), platform::field(query, common::col::jcnt),
                        platform::field(query, common::col::scnt), readSlots(query)});
    return rows;
}

QString tallyRateText(const TallyRow& row)
{
    // Both counts must be set. A row with jcnt 12 and scnt 9 gives 75.0, while an unset scnt gives
    // an empty field rather than a rate of 0.
    const std::optional<int> held = cellValue(row.jcnt);
    const std::optional<int> attended = cellValue(row.scnt);
    if (!held || !attended)
        return {};
    return attendanceRateText(*attended, *held).value_or(QString());
}

StudentLookup::StudentLookup(const QSqlDatabase& master)
    : m_query(platform::prepareSql(master, QStringLiteral("SELECT gname, yobi1 FROM 学生マスター WHERE Gno = ?")))
{
}

std::optional<StudentLookup::Student> StudentLookup::find(const QString& number)
{
    platform::execPrepared(m_query, {number});
    std::optional<Student> student;
    if (m_query.next())
        student = Student{platform::fieldText(m_query, common::col::gname),
                          platform::fieldText(m_query, common::col::yobi1)};
    // finish() releases the result so the same prepared query can run again for the next number. A
    // number not in the master gives nullopt.
    m_query.finish();
    return student;
}

RegistrationLookup::RegistrationLookup(const QSqlDatabase& attendance, const QString& subject)
    : m_query(platform::prepareSql(attendance, QStringLiteral("SELECT 1 FROM 履修データ WHERE Gno = ? AND Kamoku = ?"))),
      m_subject(subject)
{
}

bool RegistrationLookup::isRegistered(const QString& number)
{
    platform::execPrepared(m_query, {number, m_subject});
    const bool registered = m_query.next();
    m_query.finish();
    return registered;
}

} // namespace subjroll
