#include "StudentImport.h"
#include "common/ProgramLog.h"
#include "StudentFiles.h"
#include "common/ImportFile.h"
#include "common/SubjectPicker.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/NativeStatements.h"
#include <QHash>
#include <QSet>
#include <map>
#include <memory>

namespace pupilload {

namespace {

// Reads and checks the file; tells what is wrong with it. nullopt when it is refused.
std::optional<QStringList> readChecked(const QString& path, platform::TextEncoding encoding)
{
    const common::ImportFile file = common::readImportFile(path, encoding);
    switch (file.status) {
    case common::ImportFile::Status::Unreadable:
        platform::showMessage(kUnreadableMessage);
        return std::nullopt;
    case common::ImportFile::Status::WrongEncoding:
        platform::showMessage(common::withReason(badDataMessage(file.badLine), file.reason));
        return std::nullopt;
    case common::ImportFile::Status::Read:
        break;
    }
    return file.lines;
}

// The numbers a query's first column gives (Nulls passed over).
QSet<QString> textsOf(platform::NativeQuery& query)
{
    QSet<QString> texts;
    while (query.next())
        if (!query.isNull(0))
            texts.insert(query.text(0));
    return texts;
}

// One student's columns as the file leaves them: a number given on several lines gets what the lines give,
// the later line's value where two give the same column, as storing the lines one after the other would.
struct StudentColumns {
    QString gno;
    QStringList columns;
    QVariantList values;
};

std::vector<StudentColumns> mergedByNumber(const std::vector<StudentWrite>& students)
{
    std::vector<StudentColumns> merged;
    QHash<QString, size_t> at;
    for (const StudentWrite& student : students) {
        auto found = at.constFind(student.gno);
        if (found == at.constEnd()) {
            found = at.insert(student.gno, merged.size());
            merged.push_back({student.gno, {}, {}});
        }
        StudentColumns& target = merged[found.value()];
        for (qsizetype i = 0; i < student.columns.size(); ++i) {
            // An empty field writes empty text, never Null.
            const QString& value = student.values.at(i);
            const QVariant text = value.isNull() ? QStringLiteral("") : value;
            const qsizetype column = target.columns.indexOf(student.columns.at(i));
            if (column >= 0) {
                target.values[column] = text;
            } else {
                target.columns << student.columns.at(i);
                target.values << text;
            }
        }
    }
    return merged;
}

// Adds each student missing from 学生マスター and writes the given columns of the others: the new ones
// through one bulk insert and the stored ones through one bulk update per set of columns, so that a
// school's whole list takes a few round trips to a database server instead of one per line.
void storeStudents(const QSqlDatabase& master, const std::vector<StudentWrite>& students)
{
    QSet<QString> stored;
    {
        platform::NativeQuery query(master, QStringLiteral("SELECT Gno FROM 学生マスター"));
        stored = textsOf(query);
    }
    std::map<QStringList, std::unique_ptr<platform::BulkInsert>> inserts;
    std::map<QStringList, std::unique_ptr<platform::BulkUpdate>> updates;
    for (const StudentColumns& student : mergedByNumber(students)) {
        if (stored.contains(student.gno)) {
            auto& update = updates[student.columns];
            if (!update) {
                std::vector<platform::BulkUpdate::Column> columns;
                for (const QString& column : student.columns)
                    columns.push_back({column, platform::ColumnType::Text});
                update = std::make_unique<platform::BulkUpdate>(
                    master, QStringLiteral("学生マスター"), columns,
                    std::vector<platform::BulkUpdate::Column>{{QStringLiteral("Gno"), platform::ColumnType::Text}});
            }
            update->add(student.values + QVariantList{student.gno});
        } else {
            auto& insert = inserts[student.columns];
            if (!insert)
                insert = std::make_unique<platform::BulkInsert>(master, QStringLiteral("学生マスター"),
                                                                QStringList{QStringLiteral("Gno")} + student.columns);
            insert->add(QVariantList{student.gno} + student.values);
        }
    }
    for (auto& [columns, update] : updates)
        update->flush();
    for (auto& [columns, insert] : inserts)
        insert->finish();
}

// The subject's registrations become the students of the file: a student still listed keeps his row, and
// with it his score; only the students the file drops lose theirs. A number listed twice is registered once.
void registerStudents(const QSqlDatabase& attendance, const QString& subject, const std::vector<StudentWrite>& students)
{
    QSet<QString> listed;
    for (const StudentWrite& student : students)
        listed.insert(student.gno);
    QSet<QString> registered;
    {
        platform::NativeQuery query(attendance, QStringLiteral("SELECT Gno FROM 履修データ WHERE Kamoku = ?"), {subject});
        registered = textsOf(query);
    }
    // A row without a student number is no student of the file.
    platform::runSql(attendance, QStringLiteral("DELETE FROM 履修データ WHERE Kamoku = ? AND Gno IS NULL"), {subject});
    platform::BulkStatement drop(attendance, QStringLiteral("DELETE FROM 履修データ WHERE Kamoku = ? AND Gno = ?"));
    for (const QString& gno : std::as_const(registered))
        if (!listed.contains(gno))
            drop.add({subject, gno});
    drop.flush();
    platform::BulkInsert insert(attendance, QStringLiteral("履修データ"), {QStringLiteral("Gno"), QStringLiteral("Kamoku")});
    for (const StudentWrite& student : students) {
        if (registered.contains(student.gno))
            continue;
        registered.insert(student.gno);
        insert.add({student.gno, subject});
    }
    insert.finish();
}

} // namespace

QString badDataMessage(int line, int repeatOf)
{
    if (line <= 0)
        return kBadDataMessage;
    if (repeatOf > 0)
        return kBadDataMessage + common::repeatedLineNote(line, repeatOf, QStringLiteral("学籍番号"));
    return kBadDataMessage + common::lineNote(line);
}

ImportEnd ImportStudentsFull(const common::AppContext& context, const QString& path)
{
    if (path.isEmpty()) {
        platform::showMessage(kNoFileMessage);
        return ImportEnd::NoFileName;
    }
    const std::optional<QStringList> lines = readChecked(path, platform::TextEncoding::Cp932);
    if (!lines)
        return ImportEnd::Refused;
    const StudentFileCheck check = checkFullImportLines(*lines);
    if (!check.accepted) {
        platform::showMessage(common::withReason(badDataMessage(check.badLine, check.repeatOf), check.reason));
        return ImportEnd::Refused;
    }
    try {
        platform::SqlTransaction transaction(context.master);
        storeStudents(context.master, check.students);
        transaction.commit();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return ImportEnd::Refused;
    }
    platform::showMessage(kImportedMessage);
    return ImportEnd::Finished;
}

ImportEnd ImportStudentsSimple(const common::AppContext& context, const QString& path, const QString& pickerText,
                               platform::TextEncoding encoding)
{
    if (path.isEmpty()) {
        platform::showMessage(kNoFileMessage);
        return ImportEnd::NoFileName;
    }
    const QString subject = common::subjectCodeOf(pickerText);
    if (subject.isEmpty()) {
        platform::showMessage(kNoSubjectMessage);
        return ImportEnd::NoSubject;
    }
    const std::optional<QStringList> lines = readChecked(path, encoding);
    if (!lines)
        return ImportEnd::Refused;
    const StudentFileCheck check = checkSimpleImportLines(*lines);
    if (!check.accepted) {
        platform::showMessage(common::withReason(badDataMessage(check.badLine), check.reason));
        return ImportEnd::Refused;
    }
    try {
        platform::SqlTransaction students(context.master);
        platform::SqlTransaction registrations(context.attendance);
        storeStudents(context.master, check.students);
        registerStudents(context.attendance, subject, check.students);
        students.commit();
        registrations.commit();
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return ImportEnd::Refused;
    }
    platform::showMessage(kImportedMessage);
    return ImportEnd::Finished;
}

std::optional<QStringList> previewLines(const QString& path, platform::TextEncoding encoding)
{
    std::optional<QStringList> lines = readChecked(path, encoding);
    if (!lines)
        return std::nullopt;
    const qsizetype firstEmpty = lines->indexOf(QString());
    if (firstEmpty >= 0)
        lines->resize(firstEmpty);
    return lines;
}

} // namespace pupilload
