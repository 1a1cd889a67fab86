/*
 * Reads a CP932 registration file, checks every line before anything is stored, and then replaces
 * the whole 履修データ table in one transaction; it also reads and writes the 期.risyu switch.
 * ImportRegistrations turns the file's read status into a refusal, or passes the lines to
 * checkRegistrationLines, which collects RegistrationLine values and stops at the first bad line.
 * refusedMessage turns a refusal into the text shown. Only an accepted check reaches the delete
 * and the batched inserts of insertRegistrations, so a refused file never touches the table.
 */
#include "RegistrationImport.h"
#include "common/ProgramLog.h"
#include "common/ImportFile.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <QHash>

namespace enrolload {

namespace {

RegistrationFileCheck refused(int line, int repeatOf = 0, const QString& reason = {})
{
    RegistrationFileCheck check;
    check.badLine = line;
    check.repeatOf = repeatOf;
    check.reason = reason;
    return check;
}

// Rows go in batches of many rows per prepared statement: a school's 100,000 registrations then take a few
// hundred round trips to a database server instead of one each.
constexpr int kRowsPerInsert = 250;

// Prepares one multi-row INSERT with rows placeholder groups of three values each; e.g. rows 2
// gives VALUES (?, ?, ?),(?, ?, ?).
QSqlQuery prepareInsert(const QSqlDatabase& attendance, int rows)
{
    QStringList groups;
    for (int i = 0; i < rows; ++i)
        groups << QStringLiteral("(?, ?, ?)");
    return platform::prepareSql(attendance,
                                QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku, seiseki) VALUES %1").arg(groups.join(u',')));
}

// Sends the registrations in slices of kRowsPerInsert, reusing the one full-size statement for
// every whole slice and preparing a smaller statement only for the remainder; e.g. 600 lines go as
// 250, 250, then 100 through a statement prepared for 100 rows.
void insertRegistrations(const QSqlDatabase& attendance, const std::vector<RegistrationLine>& registrations)
{
    // A null string is bound as an empty, non-null one.
    const auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
    QSqlQuery full = prepareInsert(attendance, kRowsPerInsert);
    const int total = static_cast<int>(registrations.size());
    for (int start = 0; start < total; start += kRowsPerInsert) {
        const int rows = std::min(kRowsPerInsert, total - start);
        QVariantList values;
        values.reserve(rows * 3);
        for (int i = start; i < start + rows; ++i) {
            const RegistrationLine& line = registrations[static_cast<size_t>(i)];
            values << text(line.gno) << text(line.kamoku) << line.seiseki;
        }
        // A full slice binds exactly as many values as the full statement has placeholders; a
        // short last slice would not, so it gets a statement of its own size.
        if (rows == kRowsPerInsert) {
            platform::execPrepared(full, values);
        } else {
            QSqlQuery rest = prepareInsert(attendance, rows);
            platform::execPrepared(rest, values);
        }
    }
}

} // namespace

RegistrationFileCheck checkRegistrationLines(const QStringList& lines)
{
    const QStringList body = common::withoutTrailingEmptyLines(lines);
    if (body.isEmpty())
        return refused(0);
    RegistrationFileCheck check;
    // Student and subject of every line so far, with the line that gave them: one registration per pair.
    QHash<std::pair<QString, QString>, int> seen;
    for (int i = 0; i < body.size(); ++i) {
        const QStringList fields = body.at(i).split(u',');
        // Reported line numbers count from 1, so the body line at index i is line i + 1.
        if (fields.size() < 3)
            return refused(i + 1);
        // The student number is checked before the subject, so a line faulty in both is refused
        // with the student number's reason.
        QString keyFault = common::keyFault(fields.at(0), QStringLiteral("学籍番号"));
        if (keyFault.isEmpty())
            keyFault = common::keyFault(fields.at(1), QStringLiteral("科目"));
        if (!keyFault.isEmpty())
            return refused(i + 1, 0, keyFault);
        // An empty score field keeps 0, so a line ending in a comma is stored with score 0.
        double score = 0;
        if (!fields.at(2).isEmpty()) {
            // Digits past the range of the score column are no score either.
            const std::optional<double> number = platform::values::toFiniteNumber(fields.at(2));
            if (!number)
                return refused(i + 1);
            score = *number;
        }
        const std::pair<QString, QString> key{fields.at(0), fields.at(1)};
        if (const auto found = seen.constFind(key); found != seen.constEnd())
            return refused(i + 1, found.value());
        seen.insert(key, i + 1);
        check.registrations.push_back({fields.at(0), fields.at(1), score});
    }
    // Reached only when every line passed, so a refusal never carries a partial list as accepted.
    check.accepted = true;
    return check;
}

QString refusedMessage(const RegistrationFileCheck& check)
{
    if (check.badLine <= 0)
        return kRefusedMessage;
    if (check.repeatOf > 0)
        return kRefusedMessage + common::repeatedLineNote(check.badLine, check.repeatOf, QStringLiteral("学籍番号・科目"));
    return common::withReason(kRefusedMessage + common::lineNote(check.badLine), check.reason);
}

ImportEnd ImportRegistrations(const common::AppContext& context, const QString& path)
{
    // Without a path nothing is read, and the caller gets NoFileName to move the focus.
    if (path.isEmpty()) {
        platform::showMessage(kNoFileMessage);
        return ImportEnd::NoFileName;
    }
    const common::ImportFile file = common::readImportFile(path, platform::TextEncoding::Cp932);
    RegistrationFileCheck check;
    // Every read status ends in a check: an unreadable file is refused as a whole, a wrongly
    // encoded one at its bad line, and only a read file has its lines checked.
    switch (file.status) {
    case common::ImportFile::Status::Unreadable:
        check = refused(0);
        break;
    case common::ImportFile::Status::WrongEncoding:
        // Line ends of CR alone are named on the refusal's second line, as the other imports name them.
        check = refused(file.badLine, 0,
                        file.reason == common::kStrayCarriageReturnReason ? file.reason : QString());
        break;
    case common::ImportFile::Status::Read:
        check = checkRegistrationLines(file.lines);
        break;
    }
    if (!check.accepted) {
        platform::showMessage(refusedMessage(check));
        return ImportEnd::Refused;
    }
    // The delete and all inserts share one transaction: if any of them throws, commit is never
    // reached, and the failure is reported with the database's message under the refusal.
    try {
        platform::SqlTransaction transaction(context.attendance);
        platform::runSql(context.attendance, QStringLiteral("DELETE FROM 履修データ"));
        insertRegistrations(context.attendance, check.registrations);
        transaction.commit();
    } catch (const platform::Failure& failure) {
        common::reportFailure(kRefusedMessage + QLatin1Char('\n') + failure.message());
        return ImportEnd::Refused;
    }
    platform::showMessage(kImportedMessage);
    return ImportEnd::Finished;
}

// Only the first row of 期 is read; the switch is on only when risyu holds a value equal to 1, so
// null, 0 or any other number reads as off.
std::optional<bool> readRegistrationSwitch(const QSqlDatabase& master)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT risyu FROM 期"));
    if (!query.next()) {
        platform::showMessage(kNoSettingsMessage);
        return std::nullopt;
    }
    const QVariant value = platform::field(query, common::col::risyu);
    return !value.isNull() && value.toDouble() == 1;
}

bool StoreRegistrationSwitch(const QSqlDatabase& master, bool ticked)
{
    // The count is checked first because an UPDATE on an empty 期 would succeed without storing
    // anything.
    if (platform::scalarSql(master, QStringLiteral("SELECT COUNT(*) FROM 期")).toInt() == 0) {
        platform::showMessage(kNoSettingsMessage);
        return false;
    }
    // Every row of 期 is set, while the reader looks only at the first.
    platform::runSql(master, QStringLiteral("UPDATE 期 SET risyu = ?"), {ticked ? 1 : 0});
    return true;
}

} // namespace enrolload
