#include "StudentFiles.h"
#include "common/ImportFile.h"
#include "platform/Values.h"
#include <QHash>

namespace pupilload {

namespace {

StudentFileCheck refused(int line, int repeatOf = 0, const QString& reason = {})
{
    StudentFileCheck check;
    check.badLine = line;
    check.repeatOf = repeatOf;
    check.reason = reason;
    return check;
}

// What is wrong with a line's student number; empty when a row may hold it.
QString studentNumberFault(const QString& gno)
{
    return common::keyFault(gno, QStringLiteral("学籍番号"));
}

} // namespace

StudentFileCheck checkFullImportLines(const QStringList& lines)
{
    const QStringList body = common::withoutTrailingEmptyLines(lines);
    if (body.isEmpty())
        return refused(0);
    StudentFileCheck check;
    // Every student number so far, with the line that gave it: two lines of one student would leave only the
    // later one's values, without a word.
    QHash<QString, int> seen;
    for (int i = 0; i < body.size(); ++i) {
        const QStringList fields = body.at(i).split(u',');
        if (fields.size() < 2)
            return refused(i + 1);
        if (const QString fault = studentNumberFault(fields.first()); !fault.isEmpty())
            return refused(i + 1, 0, fault);
        if (const auto found = seen.constFind(fields.first()); found != seen.constEnd())
            return refused(i + 1, found.value());
        seen.insert(fields.first(), i + 1);
        const int used = std::min<int>(static_cast<int>(fields.size()), static_cast<int>(kFullImportColumns.size()));
        check.students.push_back({fields.first(), kFullImportColumns.mid(1, used - 1), fields.mid(1, used - 1)});
    }
    check.accepted = true;
    return check;
}

StudentFileCheck checkSimpleImportLines(const QStringList& lines)
{
    const QStringList body = common::withoutTrailingEmptyLines(lines);
    StudentFileCheck check;
    for (int i = 0; i < body.size(); ++i) {
        // Only the line end is gone already: the last characters of the line are data.
        QString line = body.at(i);
        line.remove(u'"');
        if (line.isEmpty())
            return refused(i + 1); // more lines follow it, which would otherwise go unread
        const QStringList fields = line.split(u',');
        if (!platform::values::isNumber(fields.first())) {
            if (i == 0)
                continue; // a heading
            return refused(i + 1);
        }
        if (fields.size() < 2)
            return refused(i + 1);
        if (const QString fault = studentNumberFault(fields.first()); !fault.isEmpty())
            return refused(i + 1, 0, fault);
        StudentWrite student{fields.at(0), {QStringLiteral("gname")}, {fields.at(1)}};
        if (fields.size() >= 3) {
            student.columns << QStringLiteral("yobi1");
            student.values << fields.at(2);
        }
        check.students.push_back(std::move(student));
    }
    if (check.students.empty())
        return refused(0);
    check.accepted = true;
    return check;
}

} // namespace pupilload
