#include "StudentImport.h"
#include "common/ProgramLog.h"
#include "StudentFiles.h"
#include "common/ImportFile.h"
#include "common/SubjectPicker.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include <QHash>
#include <QSet>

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
        platform::showMessage(badDataMessage(file.badLine) + u'\n' + file.reason);
        return std::nullopt;
    case common::ImportFile::Status::Read:
        break;
    }
    return file.lines;
}

// Adds each student missing from 学生マスター and writes the given columns of the others. One prepared
// statement per shape of line, and the numbers already stored read once, so that a school's whole list
// takes one pass.
void storeStudents(const QSqlDatabase& master, const std::vector<StudentWrite>& students)
{
    QSet<QString> stored;
    {
        QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT Gno FROM 学生マスター"));
        while (query.next())
            stored.insert(query.value(0).toString());
    }
    QHash<QString, QSqlQuery> inserts;
    QHash<QString, QSqlQuery> updates;
    for (const StudentWrite& student : students) {
        const QString shape = student.columns.join(u',');
        QVariantList values;
        // An empty field writes empty text, never Null.
        for (const QString& value : student.values)
            values << (value.isNull() ? QStringLiteral("") : value);
        if (stored.contains(student.gno)) {
            auto found = updates.find(shape);
            if (found == updates.end()) {
                QStringList assignments;
                for (const QString& column : student.columns)
                    assignments << column + QStringLiteral(" = ?");
                found = updates.insert(shape, platform::prepareSql(
                    master, QStringLiteral("UPDATE 学生マスター SET %1 WHERE Gno = ?").arg(assignments.join(u','))));
            }
            values << student.gno;
            platform::execPrepared(*found, values);
        } else {
            auto found = inserts.find(shape);
            if (found == inserts.end()) {
                const QStringList columns = QStringList{QStringLiteral("Gno")} + student.columns;
                QStringList marks;
                for (qsizetype i = 0; i < columns.size(); ++i)
                    marks << QStringLiteral("?");
                found = inserts.insert(shape, platform::prepareSql(
                    master, QStringLiteral("INSERT INTO 学生マスター (%1) VALUES (%2)")
                                .arg(columns.join(u','), marks.join(u','))));
            }
            values.prepend(student.gno);
            platform::execPrepared(*found, values);
            stored.insert(student.gno);
        }
    }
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
        QSqlQuery query = platform::runSql(attendance, QStringLiteral("SELECT Gno FROM 履修データ WHERE Kamoku = ?"), {subject});
        while (query.next())
            if (!query.isNull(0))
                registered.insert(query.value(0).toString());
    }
    // A row without a student number is no student of the file.
    platform::runSql(attendance, QStringLiteral("DELETE FROM 履修データ WHERE Kamoku = ? AND Gno IS NULL"), {subject});
    QSqlQuery drop = platform::prepareSql(attendance, QStringLiteral("DELETE FROM 履修データ WHERE Kamoku = ? AND Gno = ?"));
    for (const QString& gno : std::as_const(registered))
        if (!listed.contains(gno))
            platform::execPrepared(drop, {subject, gno});
    QSqlQuery insert =
        platform::prepareSql(attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"));
    for (const StudentWrite& student : students) {
        if (registered.contains(student.gno))
            continue;
        registered.insert(student.gno);
        platform::execPrepared(insert, {student.gno, subject});
    }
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
        platform::showMessage(badDataMessage(check.badLine, check.repeatOf));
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
        platform::showMessage(badDataMessage(check.badLine));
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
