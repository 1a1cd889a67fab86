#include "FolderMemory.h"
#include "platform/Database.h"
#include "common/schema/Names.h"
#include <QDir>
#include <algorithm>
#include <optional>

namespace common {

namespace {

// What an unset slot hands to a file dialog: the user's home folder, ending in "/" like every cut value.
QString defaultFolder()
{
    QString home = QDir::homePath();
    if (!home.endsWith(QLatin1Char('/')))
        home += QLatin1Char('/');
    return home;
}

// Reads the slot's row: nullopt when there is none, otherwise fk_folder ("" for an empty or missing value).
std::optional<QString> readSlot(const QSqlDatabase& master, int slot)
{
    QSqlQuery query = platform::runSql(master, QStringLiteral("SELECT fk_folder FROM ホルダー WHERE fk_no = ?"),
                                       {slot});
    if (!query.next())
        return std::nullopt;
    return platform::fieldText(query, common::col::fk_folder);
}

} // namespace

QString GetSavedFolder(const QSqlDatabase& master, int slot)
{
    const std::optional<QString> value = readSlot(master, slot);
    if (!value)
        return defaultFolder();
    // Values stored by an older installation still hold Windows paths, so either separator ends the folder.
    const qsizetype cut = std::max(value->lastIndexOf(QLatin1Char('/')), value->lastIndexOf(QLatin1Char('\\')));
    if (cut < 0)
        return *value;
    return value->left(cut + 1);
}

QString savedValue(const QSqlDatabase& master, int slot)
{
    return readSlot(master, slot).value_or(QString());
}

void SaveFolder(const QSqlDatabase& master, int slot, const QString& value)
{
    if (value.isEmpty())
        return;
    QSqlQuery update =
        platform::runSql(master, QStringLiteral("UPDATE ホルダー SET fk_folder = ? WHERE fk_no = ?"), {value, slot});
    if (update.numRowsAffected() > 0)
        return;
    platform::runSql(master, QStringLiteral("INSERT INTO ホルダー (fk_no, fk_folder) VALUES (?, ?)"), {slot, value});
}

} // namespace common
