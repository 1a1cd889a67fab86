/*
 * Loads what the review grid shows for one subject. loadLessonHeadings gives the column headings
 * and the held-lesson count, which the caller passes to loadReviewRows to bound the marks and to
 * reviewRateText as the divisor. Rows come from the registrations joined to their tally rows, and
 * names are looked up in the student master in a second pass.
 */
#include "SubjectReview.h"
#include "common/StudentNames.h"
#include "platform/Database.h"
#include "common/schema/Names.h"

namespace subjroll {

using namespace common::stats;

std::optional<LessonHeadings> loadLessonHeadings(const common::AppContext& context, const QString& subject)
{
    const std::optional<LessonList> list = readLessonList(context.attendance, subject);
    if (!list)
        return std::nullopt;
    LessonHeadings headings;
    // Only the first 31 slots get a heading, yet heldCount() counts filled slots among all fifty.
    // A subject with 35 held lessons therefore shows 31 headings and a count of 35.
    for (int i = 0; i < kShownLessons; ++i)
        if (isFilledSlot(list->shuseki[i]))
            headings.lessons[i] = monthDayOf(list->shuseki[i].toString());
    headings.heldLessonCount = list->heldCount();
    return headings;
}

std::vector<ReviewRow> loadReviewRows(const common::AppContext& context, const QString& subject,
                                      ReviewOrder order, int heldLessonCount)
{
    // The tally's kind belongs to the join: a registration whose tally row is missing stays listed.
    const QString orderBy = order == ReviewOrder::ByNumber
                                ? QStringLiteral("r.Gno")
                                : attendedOrderTerms(QStringLiteral("t.scnt"), QStringLiteral("r.Gno"));
    QStringList shuseki;
    for (int i = 1; i <= kShownLessons; ++i)
        shuseki << QStringLiteral("t.") + slotColumn(i);
    QSqlQuery query = platform::runSql(
        context.attendance,
        QStringLiteral("SELECT r.Gno AS regno, t.Gno AS tallyno, t.scnt, %1 FROM 履修データ r"
                       " LEFT JOIN %2 t ON t.Gno = r.Gno AND t.kamoku = r.Kamoku AND t.kbn = ?"
                       " WHERE r.Kamoku = ? ORDER BY %3")
            .arg(shuseki.join(QStringLiteral(", ")), kLessonTallyTable, orderBy),
        {static_cast<int>(TallyKind::StudentTally), subject});
    // Example: 10 held lessons mark slots 1 to 10 and leave the rest default, while 40 held
    // lessons still stop at 31.
    const int marked = std::min(kShownLessons, heldLessonCount);
    std::vector<ReviewRow> rows;
    while (query.next()) {
        ReviewRow row;
        row.number = platform::fieldText(query, QStringLiteral("regno"));
        row.hasTally = !platform::field(query, QStringLiteral("tallyno")).isNull();
        // A registration without a tally row has a null scnt and so counts 0 attended.
        row.attended = cellValue(platform::field(query, common::col::scnt)).value_or(0);
        for (int i = 0; i < marked; ++i)
            row.marks[i] = markOfSlot(platform::field(query, slotColumn(i + 1)));
        rows.push_back(std::move(row));
    }
    StudentLookup students(context.master);
    for (ReviewRow& row : rows) {
        const auto student = students.find(row.number);
        row.name = student ? student->name : common::kMissingStudentName;
    }
    return rows;
}

QString reviewRateText(const ReviewRow& row, int heldLessonCount)
{
    return attendanceRateText(row.attended, heldLessonCount).value_or(QString());
}

} // namespace subjroll
