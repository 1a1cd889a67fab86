/*
 * Maps student numbers to names through lookupStudent, so a list's names follow the same first-row
 * rule. The class only holds the connection for repeated calls.
 */
#include "StudentNames.h"
#include "StudentLookup.h"

namespace common {

std::optional<QString> findStudentName(const QSqlDatabase& master, const QString& number)
{
    const std::optional<StudentRecord> student = lookupStudent(master, number);
    return student ? std::optional<QString>(student->name) : std::nullopt;
}

StudentNames::StudentNames(const QSqlDatabase& master) : m_master(master) {}

std::optional<QString> StudentNames::find(const QString& number) { return findStudentName(m_master, number); }

QString StudentNames::nameOf(const QString& number) { return find(number).value_or(kMissingStudentName); }

} // namespace common
