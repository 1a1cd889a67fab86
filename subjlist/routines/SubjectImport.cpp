#include "SubjectImport.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/TextFile.h"
#include "platform/Values.h"

#include <QSet>

namespace subjlist {

namespace {

QVariant optionalNumber(const QStringList& fields, int index)
{
    if (index < fields.size()) {
        if (const auto number = platform::values::toNumber(fields.at(index)))
            return *number;
    }
    return QVariant(QMetaType::fromType<double>());
}

void refuse(const QString& why)
{
    platform::showMessage(kImportErrorMessage + QLatin1Char('\n') + why);
}

} // namespace

ParsedSubjectFile parseSubjectFile(const QByteArray& bytes)
{
    ParsedSubjectFile parsed;
    QSet<QString> seen;
    for (const platform::TextLine& line : platform::decodeLines(bytes, platform::TextEncoding::Cp932)) {
        if (!line.decoded) {
            parsed.error = QStringLiteral("%1行目：文字を読み取れません").arg(line.number);
            break;
        }
        const QStringList fields = line.text.split(QLatin1Char(','));
        if (fields.size() < 2) {
            parsed.error = QStringLiteral("%1行目：科目と科目名がありません").arg(line.number);
            break;
        }
        if (seen.contains(fields.at(0))) {
            parsed.error = QStringLiteral("%1行目：科目「%2」が重複しています").arg(line.number).arg(fields.at(0));
            break;
        }
        seen.insert(fields.at(0));
        parsed.rows.push_back({fields.at(0), fields.at(1), optionalNumber(fields, 2), optionalNumber(fields, 3)});
    }
    if (!parsed.error.isEmpty())
        parsed.rows.clear();
    return parsed;
}

ImportEnd ImportSubjects(const QSqlDatabase& master, const QString& path)
{
    if (path.isEmpty()) {
        platform::showMessage(kNoImportFileMessage);
        return ImportEnd::NoPath;
    }
    try {
        const ParsedSubjectFile parsed = parseSubjectFile(platform::readFileBytes(path));
        if (!parsed.error.isEmpty()) {
            refuse(parsed.error);
            return ImportEnd::Refused;
        }
        // Prepared before the transaction so that it is released after a rollback, not inside a failed one.
        QSqlQuery insert = platform::prepareSql(
            master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA, KMtani, KMsaitei) VALUES (?, ?, ?, ?)"));
        platform::SqlTransaction transaction(master);
        platform::runSql(master, QStringLiteral("DELETE FROM Subjlist"));
        for (const SubjectRow& row : parsed.rows)
            platform::execPrepared(insert, {row.code, row.name, row.planned, row.minimum});
        transaction.commit();
    } catch (const platform::Failure& failure) {
        refuse(failure.message());
        return ImportEnd::Refused;
    }
    return ImportEnd::Imported;
}

} // namespace subjlist
