#include "LessonRevert.h"
#include "common/Judgement.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/DayRecount.h"
#include "common/stats/StatisticsRows.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <QHash>
#include <vector>

namespace dayroll {

namespace {

using namespace common::stats;

struct LessonRow {
    QString cardNo;
    QVariant entry, exit, judgement, judgementText;
};

std::vector<LessonRow> readLessonRows(const QSqlDatabase& attendance, const Lesson& lesson)
{
    QSqlQuery query = platform::runSql(attendance,
                                       QStringLiteral("SELECT Sgno, Stime, Etime, Shantei, ShanteiN FROM 出席認証データ "
                                                      "WHERE Sdate = ? AND Skamoku = ? AND Sjigen = ? ORDER BY Sgno"),
                                       {lesson.date, lesson.subject, lesson.period});
    std::vector<LessonRow> rows;
    while (query.next())
        rows.push_back({platform::fieldText(query, QStringLiteral("Sgno")), platform::field(query, QStringLiteral("Stime")),
                        platform::field(query, QStringLiteral("Etime")), platform::field(query, QStringLiteral("Shantei")),
                        platform::field(query, QStringLiteral("ShanteiN"))});
    return rows;
}

void withdraw(const QSqlDatabase& attendance, const Lesson& lesson, const QString& student, QVariant judgement)
{
    common::UpdateAttendanceStatus(attendance, common::StatusUpdateMode::WithdrawJudgement, student, lesson.subject,
                                   lesson.date, lesson.period, judgement);
}

// Students whose tally still holds a judgement for the lesson (kept by another writer for someone without
// an authenticated row): the lesson stays listed while any does.
QStringList remainingTallyHolders(const QSqlDatabase& attendance, const Lesson& lesson)
{
    std::optional<int> slot;
    {
        QSqlQuery list = platform::runSql(attendance,
                                          QStringLiteral("SELECT %1, %2 FROM %3 WHERE kamoku = ? AND kbn = ?")
                                              .arg(slotColumnList(), periodColumnList(), kLessonTallyTable),
                                          {lesson.subject, static_cast<int>(TallyKind::LessonList)});
        if (!list.next())
            return {};
        const QString key = lessonKey(lesson.date, lesson.period);
        const std::vector<ListedLesson> lessons = readLessonList(list);
        for (size_t i = 0; i < lessons.size(); ++i)
            if (lessons[i].key() == key)
                slot = static_cast<int>(i) + 1;
    }
    if (!slot)
        return {};
    QSqlQuery holders = platform::runSql(
        attendance,
        QStringLiteral("SELECT Gno FROM %1 WHERE kamoku = ? AND kbn = ? AND %2 IS NOT NULL AND %2 <> '' ORDER BY Gno")
            .arg(kLessonTallyTable, slotColumn(*slot)),
        {lesson.subject, static_cast<int>(TallyKind::StudentTally)});
    QStringList students;
    while (holders.next())
        students << holders.value(0).toString();
    return students;
}

// Every raw row of the card and lesson gives way to the row taken back, so none is there twice.
void putBackRawRow(const QSqlDatabase& attendance, const Lesson& lesson, const LessonRow& row)
{
    const QVariantList key{row.cardNo, lesson.date, lesson.period, lesson.subject};
    platform::runSql(attendance,
                     QStringLiteral("DELETE FROM 出席データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                     key);
    platform::runSql(attendance,
                     QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Shantei, ShanteiN, Stime, Etime) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     key + QVariantList{row.judgement, row.judgementText, row.entry, row.exit});
}

// Withdrawing leaves the lesson behind as an absence in the day windows. Once its rows are gone, each
// student's cell of the subject's day takes what the subject's other lessons of that day give him (his
// judgement there, an absence for a registered student who has none, else nothing), and his summary
// rows of the day are counted again.
void clearLessonDay(const QSqlDatabase& attendance, const Lesson& lesson)
{
    const auto lessonDate = platform::values::parseDate(lesson.date);
    const QDate today = platform::Clock::today();
    // The day windows only ever held the 31 days ending today.
    if (!lessonDate || *lessonDate < windowStartEndingOn(today) || *lessonDate > today)
        return;
    const StoredWindowStart stored = readStoredWindowStart(attendance, lesson.subject);
    if (!stored.date)
        return;
    const int n = dayIndex(*stored.date, *lessonDate);
    if (!isDayInWindow(n))
        return;
    const QString cell = dayColumn(n);

    // The subject's other lessons of the day; a student's later period wins, as it was applied last.
    QHash<QString, int> kept;
    bool held = false;
    {
        QSqlQuery others = platform::runSql(attendance,
                                            QStringLiteral("SELECT Sgno, Shantei FROM 出席認証データ "
                                                           "WHERE Sdate = ? AND Skamoku = ? ORDER BY Sjigen"),
                                            {lesson.date, lesson.subject});
        while (others.next()) {
            const QString card = others.value(0).toString();
            if (common::isTeacherCard(card))
                continue;
            held = true;
            if (const auto code = cellValue(others.value(1)))
                kept.insert(card, *code);
        }
    }

    struct Change {
        QString student;
        std::optional<int> value;
    };
    std::vector<Change> changes;
    {
        // Read first: a statement run while another is still being read would cut that one short.
        std::vector<std::pair<QString, int>> filled;
        {
            QSqlQuery cells = platform::runSql(
                attendance, QStringLiteral("SELECT gno, %1 FROM %2 WHERE kamoku = ?").arg(cell, kStudentWindowTable),
                {lesson.subject});
            while (cells.next())
                if (const std::optional<int> old = cellValue(cells.value(1)))
                    filled.emplace_back(cells.value(0).toString(), *old);
        }
        for (const auto& [student, old] : filled) {
            std::optional<int> now;
            if (kept.contains(student))
                now = kept.value(student);
            else if (held && platform::scalarSql(attendance,
                                                 QStringLiteral("SELECT COUNT(*) FROM 履修データ WHERE Gno = ? AND Kamoku = ?"),
                                                 {student, lesson.subject})
                                     .toInt() > 0)
                now = 0;
            if (now != old)
                changes.push_back({student, now});
        }
    }
    for (const Change& change : changes) {
        platform::runSql(attendance,
                         QStringLiteral("UPDATE %1 SET %2 = ? WHERE gno = ? AND kamoku = ?").arg(kStudentWindowTable, cell),
                         {change.value ? QVariant(*change.value) : QVariant(QMetaType::fromType<int>()), change.student,
                          lesson.subject});
        common::RecountStudentDay(attendance, change.student, n);
    }
    platform::runSql(attendance,
                     QStringLiteral("UPDATE %1 SET %2 = ? WHERE Jkamoku = ?").arg(kSubjectWindowTable, cell),
                     {held ? QVariant(1) : QVariant(QMetaType::fromType<int>()), lesson.subject});
}

} // namespace

int RevertPeriod(const common::AppContext& context, const Lesson& lesson)
{
    const QSqlDatabase& attendance = context.attendance;
    platform::SqlTransaction work(attendance);
    const std::vector<LessonRow> rows = readLessonRows(attendance, lesson);
    if (rows.empty())
        return 0;

    for (const LessonRow& row : rows)
        if (!common::isTeacherCard(row.cardNo))
            withdraw(attendance, lesson, row.cardNo, row.judgement);
    for (const QString& student : remainingTallyHolders(attendance, lesson))
        withdraw(attendance, lesson, student, QVariant());

    for (const LessonRow& row : rows)
        putBackRawRow(attendance, lesson, row);
    platform::runSql(attendance,
                     QStringLiteral("DELETE FROM 出席認証データ WHERE Sdate = ? AND Skamoku = ? AND Sjigen = ?"),
                     {lesson.date, lesson.subject, lesson.period});
    clearLessonDay(attendance, lesson);
    work.commit();
    return static_cast<int>(rows.size());
}

} // namespace dayroll
