#pragma once
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace pupilroll {

struct StudentEntry {
    QString name;  // Null reads as empty
    QString grade;
};
// The student master row of a number, if there is one.
std::optional<StudentEntry> findStudent(const QSqlDatabase& master, const QString& number);

} // namespace pupilroll
