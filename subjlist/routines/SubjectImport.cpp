#include "SubjectImport.h"
#include "common/ImportFile.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace subjlist {

namespace {

constexpr int kPlannedField = 2;
constexpr int kMinimumField = 3;

// A planned or minimum field: its number, or no value when the field is missing or no number (a number with
// too many digits is refused before this).
QVariant optionalNumber(const QStringList& fields, int index)
{
    if (index < fields.size()) {
        if (const auto number = platform::values::toFiniteNumber(fields.at(index)))
            return *number;
    }
    return QVariant(QMetaType::fromType<double>());
}

void refuse(const QString& why)
{
    platform::showMessage(kImportErrorMessage + QLatin1Char('\n') + why);
}

// What is wrong with one line's fields; empty when they make a subject.
QString fieldFault(const QStringList& fields)
{
    if (fields.size() < 2)
        return QStringLiteral("科目と科目名がありません");
    const QString& code = fields.at(0);
    const QString& name = fields.at(1);
    if (const QString fault = common::keyFault(code, QStringLiteral("科目")); !fault.isEmpty())
        return fault;
    // A NUL cannot be stored as text on every engine.
    if (name.contains(QChar(u'\0')))
        return QStringLiteral("科目名に使えない文字があります");
    if (name.size() > kMaxSubjectTextLength)
        return QStringLiteral("科目名が長すぎます");
    // A number no row may hold, which would be stored as infinity; a field that is no number has no value.
    if (fields.size() > kPlannedField && platform::values::isNumberBeyondRange(fields.at(kPlannedField)))
        return kPlannedBeyondRangeMessage;
    if (fields.size() > kMinimumField && platform::values::isNumberBeyondRange(fields.at(kMinimumField)))
        return kMinimumBeyondRangeMessage;
    return {};
}

} // namespace

QString readSubjectFile(QIODevice& file, const std::function<void(const SubjectRow&)>& take)
{
    const auto atLine = [](int number, const QString& what) { return QStringLiteral("%1行目：%2").arg(number).arg(what); };
    QSet<QString> seen;
    // A blank line is refused once a subject follows it, or at the end of a file that holds subjects.
    int firstBlank = 0;
    common::ImportLineReader reader(file, kMaxSubjectLineBytes);
    for (common::ImportLine line = reader.next(); line.status != common::ImportLine::Status::End;
         line = reader.next()) {
        const int number = line.number;
        if (line.status == common::ImportLine::Status::TooLong)
            return atLine(number, QStringLiteral("行が長すぎます"));
        if (line.status == common::ImportLine::Status::WrongEncoding)
            return atLine(number, QStringLiteral("文字を読み取れません"));
        if (line.status == common::ImportLine::Status::StrayCarriageReturn)
            return atLine(number, common::kStrayCarriageReturnReason);
        if (line.text.trimmed().isEmpty()) {
            if (firstBlank == 0)
                firstBlank = number;
            continue;
        }
        if (firstBlank != 0)
            return atLine(firstBlank, QStringLiteral("科目と科目名がありません"));
        const QStringList fields = line.text.split(QLatin1Char(','));
        if (const QString fault = fieldFault(fields); !fault.isEmpty())
            return atLine(number, fault);
        if (seen.contains(fields.at(0)))
            return atLine(number, QStringLiteral("科目「%1」が重複しています").arg(fields.at(0)));
        seen.insert(fields.at(0));
        take({fields.at(0), fields.at(1), optionalNumber(fields, kPlannedField),
              optionalNumber(fields, kMinimumField)});
    }
    if (seen.isEmpty())
        return QStringLiteral("科目ファイルに科目がありません");
    if (firstBlank != 0)
        return atLine(firstBlank, QStringLiteral("科目と科目名がありません"));
    return {};
}

ImportEnd ImportSubjects(const QSqlDatabase& master, const QString& path)
{
    if (path.isEmpty()) {
        platform::showMessage(kNoImportFileMessage);
        return ImportEnd::NoPath;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refuse(QStringLiteral("ファイルを読めません: %1").arg(QFileInfo(path).fileName()));
        return ImportEnd::Refused;
    }
    QString fault;
    try {
        // Prepared before the transaction so that it is released after a rollback, not inside a failed one.
        QSqlQuery insert = platform::prepareSql(
            master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA, KMtani, KMsaitei) VALUES (?, ?, ?, ?)"));
        platform::SqlTransaction transaction(master);
        platform::runSql(master, QStringLiteral("DELETE FROM Subjlist"));
        fault = readSubjectFile(file, [&insert](const SubjectRow& row) {
            platform::execPrepared(insert, {row.code, row.name, row.planned, row.minimum});
        });
        if (fault.isEmpty())
            transaction.commit();
    } catch (const platform::Failure& failure) {
        fault = failure.message();
    }
    // Told once the transaction has ended, so that no other program waits on the database behind the box.
    if (!fault.isEmpty()) {
        refuse(fault);
        return ImportEnd::Refused;
    }
    return ImportEnd::Imported;
}

} // namespace subjlist
