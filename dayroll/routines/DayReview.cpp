/*
 * Supplies the review window with its subject and lesson pickers, and lists one lesson's
 * authenticated rows with a paint and a count. SubjectItems builds its list in memory: subject
 * names come from the master database, and codes come from the attendance database. LessonOf turns
 * a lesson picker text back into a LessonKey, which ListLessonRows and FirstLessonRow then query
 * by date, subject and period. ListLessonRows looks each card up in the master database to name,
 * colour and count it.
 */
#include "DayReview.h"
#include "common/StudentLookup.h"
#include "common/StudentNames.h"
#include "common/Judgement.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include <QHash>
#include "common/schema/Names.h"

namespace dayroll {

namespace {

// Rows without entry time sort first on both engines.
const QString kByEntryTime = QStringLiteral("CASE WHEN Stime IS NULL THEN 0 ELSE 1 END, Stime, Sgno, Sjigen");

} // namespace

QStringList SubjectItems(const common::AppContext& context)
{
    // The subject names once, from the master database; the codes from the attendance database.
    QHash<QString, QString> names;
    {
        QSqlQuery subjects = platform::runSql(context.master, QStringLiteral("SELECT KMNO, KMNA FROM Subjlist"));
        while (subjects.next()) {
            const QString code = platform::fieldText(subjects, QStringLiteral("KMNO"));
            // Column 0 is KMNO, so rows with a null code are skipped. Only the first Subjlist row
            // of a code is kept, and later duplicates are ignored.
            if (!subjects.value(0).isNull() && !names.contains(code))
                names.insert(code, code + QLatin1Char('-') + platform::fieldText(subjects, QStringLiteral("KMNA")));
        }
    }
    // Each next code is one step down the subject index (ix_auth_subject), so that the list costs a step per
    // subject instead of a pass over the whole history.
    QSqlQuery codes = platform::runSql(
        context.attendance,
        QStringLiteral("WITH RECURSIVE codes(code) AS ("
                       "SELECT MIN(Skamoku) FROM 出席認証データ "
                       "UNION ALL SELECT (SELECT MIN(Skamoku) FROM 出席認証データ WHERE Skamoku > codes.code) "
                       "FROM codes WHERE codes.code IS NOT NULL) "
                       "SELECT code FROM codes WHERE code IS NOT NULL ORDER BY code"));
    QStringList items;
    // A code that has authenticated rows but no Subjlist name is left out. The remaining items
    // keep the code order given by the query.
    while (codes.next()) {
        const auto found = names.constFind(codes.value(0).toString());
        if (found != names.constEnd())
            items << *found;
    }
    return items;
}

QStringList LessonItems(const common::AppContext& context, const QString& subject)
{
    // Grouping by date and period gives one item per lesson. For example, date "24/04/01" with
    // period 3 becomes "24/04/01-3", which LessonOf reads back.
    QSqlQuery query = platform::runSql(context.attendance,
                                       QStringLiteral("SELECT Sdate, Sjigen FROM 出席認証データ WHERE Skamoku = ? "
                                                      "GROUP BY Skamoku, Sdate, Sjigen ORDER BY Sdate, Sjigen"),
                                       {subject});
    QStringList items;
    while (query.next())
        items << query.value(0).toString() + QLatin1Char('-') + query.value(1).toString();
    return items;
}

std::optional<LessonKey> LessonOf(const QString& subject, const QString& lessonText)
{
    // The text is split at its first dash. Both halves are trimmed, the left one goes through
    // normalizeShortDate and the right one through toWholeNumber; if either fails, there is no
    // lesson.
    const int dash = lessonText.indexOf(QLatin1Char('-'));
    if (dash < 0 || subject.isEmpty())
        return std::nullopt;
    const auto date = platform::values::normalizeShortDate(lessonText.left(dash).trimmed());
    const auto period = platform::values::toWholeNumber(lessonText.mid(dash + 1).trimmed());
    if (!date || !period)
        return std::nullopt;
    return LessonKey{*date, *period, subject};
}

DayListing ListLessonRows(const common::AppContext& context, const LessonKey& lesson, const QString& order)
{
    DayListing listing;
    QSqlQuery rows = platform::runSql(
        context.attendance,
        QStringLiteral("SELECT Sgno, Sjigen, Stime, Etime, ShanteiN FROM 出席認証データ "
                       "WHERE Sdate = ? AND Skamoku = ? AND Sjigen = ? ORDER BY %1")
            .arg(order == QStringLiteral("1") ? QStringLiteral("Sgno, Sjigen") : kByEntryTime),
        {lesson.date, lesson.subject, lesson.period});
    while (rows.next()) {
        DayRow row;
        row.cardNo = platform::fieldText(rows, common::col::Sgno);
        // The colour only becomes the row's paint when the row has an entry time. Otherwise the
        // paint stays None.
        RowPaint colour = RowPaint::Band;
        // A teacher card is named from 時間割マスター and shown in green. It is not counted, and its
        // period stays empty. Its "○" exit is replaced by Etime when the row has an entry time.
        if (common::isTeacherCard(row.cardNo)) {
            QSqlQuery teacher = platform::runSql(
                context.master, QStringLiteral("SELECT Kname FROM 時間割マスター WHERE Kno = ?"), {row.cardNo});
            row.name = teacher.next() ? platform::fieldText(teacher, common::col::Kname) : common::kMissingStudentName;
            row.exitTime = QStringLiteral("○");
            colour = RowPaint::Green;
        } else {
            const std::optional<common::StudentRecord> student = common::lookupStudent(context.master, row.cardNo);
            // A card missing from the student master is still counted. It is red unless it has a
            // judgement text, in which case yellow replaces red.
            if (!student) {
                row.name = common::kMissingStudentName;
                colour = RowPaint::Red;
            } else {
                row.name = student->name;
            }
            if (student && student->isTeacher()) {
                colour = RowPaint::Green;
            } else {
                const QVariant text = platform::field(rows, common::col::ShanteiN);
                // A null text leaves the judgement empty and keeps the colour. An empty text shows
                // "出席" without changing the colour. Any other text is shown as it is and paints
                // the row yellow.
                if (!text.isNull()) {
                    row.judgementText = text.toString().isEmpty() ? QStringLiteral("出席") : text.toString();
                    if (!text.toString().isEmpty())
                        colour = RowPaint::Yellow;
                }
                row.counted = true;
                ++listing.students;
            }
            row.period = platform::fieldText(rows, common::col::Sjigen);
        }
        const QVariant entry = platform::field(rows, common::col::Stime);
        if (!entry.isNull()) {
            row.entryTime = entry.toString();
            row.exitTime = platform::fieldText(rows, common::col::Etime);
            row.paint = colour;
        }
        listing.rows.push_back(row);
    }
    return listing;
}

LessonFirstRow FirstLessonRow(const common::AppContext& context, const LessonKey& lesson)
{
    // LIMIT 1 without ORDER BY checks whichever row of the lesson the engine returns first.
    QSqlQuery row = platform::runSql(context.attendance,
                                     QStringLiteral("SELECT Stime FROM 出席認証データ "
                                                    "WHERE Sdate = ? AND Skamoku = ? AND Sjigen = ? LIMIT 1"),
                                     {lesson.date, lesson.subject, lesson.period});
    LessonFirstRow first;
    first.exists = row.next();
    // The row counts as timeless when its Stime text, trimmed, is empty.
    first.timeless = first.exists && platform::fieldText(row, common::col::Stime).trimmed().isEmpty();
    return first;
}

} // namespace dayroll
