// Prepares an installation from its program folder: the connection files, both databases, their tables
// and the installation data. Safe to run again; it only adds what is missing.
//
//   dbsetup                  the databases in the installation root (the folder above a program folder "exe")
//   dbsetup --data FOLDER    the databases in FOLDER, which connection files naming the root are pointed at
//
// The school's other files go to the data folder beside the master database; those an older program folder
// still holds are moved there.
#include "common/DatabaseLocations.h"
#include "common/schema/Installation.h"
#include "platform/Database.h"
#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    QString dataFolder;
    if (arguments.size() == 2 && arguments[0] == QLatin1String("--data")) {
        dataFolder = arguments[1];
    } else if (!arguments.isEmpty()) {
        std::fprintf(stderr, "usage: dbsetup [--data FOLDER]\n");
        return 2;
    }
    QStringList places;
    try {
        const common::schema::SetupResult setup = common::schema::setupInstallation(programFolder, dataFolder);
        for (const QString& copied : setup.copiedDatabases)
            std::printf("dbsetup: データベースを %s に写しました（元のファイルもそのまま残っています）\n",
                        QDir::toNativeSeparators(copied).toUtf8().constData());
        if (!setup.movedFiles.isEmpty())
            std::printf("dbsetup: プログラムフォルダのファイル %lld 個をデータフォルダ %s に移しました\n",
                        static_cast<long long>(setup.movedFiles.size()),
                        QDir::toNativeSeparators(common::dataFolderOf(programFolder)).toUtf8().constData());
        const common::DatabaseLocations locations = common::ReadDatabaseLocations(programFolder);
        // Where the databases are: the folder of their files (the installation root, not the program
        // folder), or the server and database name.
        for (const QString& connection : {locations.master, locations.attendance}) {
            const QString place = platform::databasePlace(platform::parseConnectionString(connection));
            if (!places.contains(place))
                places << place;
        }
    } catch (const platform::Failure& failure) {
        std::fprintf(stderr, "dbsetup: %s\n", failure.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dbsetup: %s\n", error.what());
        return 1;
    }
    std::printf("dbsetup: データベースの準備ができました (%s)\n", places.join(QStringLiteral(", ")).toUtf8().constData());
    return 0;
}
