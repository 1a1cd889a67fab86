/*
 * Handles the two boxes of a student-number range. Each Enter looks the number up in 学生マスター and
 * returns, as a RangeBoxOutcome, the box text, the name label, the next focus and any message, for
 * the screen to apply. An empty box takes the full-range default.
 */
#include "StudentNumberRange.h"
#include "ProgramLog.h"
#include "platform/Database.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace common {

std::optional<StudentEntry> FindStudent(const QSqlDatabase& master, const QString& gno)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT Gno, gname FROM 学生マスター WHERE Gno = ?"),
                                       {gno});
    if (!query.next())
        return std::nullopt;
    return StudentEntry{platform::fieldText(query, common::col::Gno),
                        platform::fieldText(query, common::col::gname)};
}

RangeBoxOutcome LookUpFirstBox(const QSqlDatabase& master, const QString& text)
{
    // An empty first box becomes 0000000000 labelled 最初, and the focus moves on to the last box.
    if (text.isEmpty())
        return {kFirstStudentNo, kFirstStudentLabel, RangeBox::Last, {}};
    std::optional<StudentEntry> student;
    try {
        student = FindStudent(master, text);
    } catch (const platform::Failure& failure) {
        // Read like a number that is not there: the box is emptied for another try.
        logFailure(failure.message());
    }
    // A number that is not found, or a failed read, empties the box and keeps the focus in the
    // first box.
    if (!student)
        return {{}, {}, RangeBox::First, {}};
    return {text, student->name, RangeBox::Last, {}};
}

RangeBoxOutcome LookUpLastBox(const QSqlDatabase& master, const QString& firstText, const QString& text)
{
    if (text.isEmpty())
        return {kLastStudentNo, kLastStudentLabel, RangeBox::Last, {}};
    std::optional<StudentEntry> student;
    try {
        student = FindStudent(master, text);
    } catch (const platform::Failure& failure) {
        logFailure(failure.message());
        return {{}, {}, RangeBox::Last, {}};
    }
    if (!student)
        return {{}, {}, RangeBox::Last, {}};
    // The order is checked only after the number is found: a first number of "0005" and a last of
    // "0003" give an empty box and the order message.
    if (platform::values::compareText(firstText, text) > 0)
        return {{}, {}, RangeBox::Last, kRangeOrderMessage};
    // After a good last number the focus goes back to the first box.
    return {text, student->name, RangeBox::First, {}};
}

std::vector<StudentEntry> StudentsInRange(const QSqlDatabase& master, const QString& first, const QString& last)
{
    QSqlQuery query = platform::runSql(
        master, QStringLiteral("SELECT Gno, gname FROM 学生マスター WHERE Gno >= ? AND Gno <= ? ORDER BY Gno"),
        {QVariant(first.isNull() ? QStringLiteral("") : first), QVariant(last.isNull() ? QStringLiteral("") : last)});
    std::vector<StudentEntry> students;
    while (query.next())
        students.push_back({platform::fieldText(query, common::col::Gno),
                            platform::fieldText(query, common::col::gname)});
    return students;
}

} // namespace common
