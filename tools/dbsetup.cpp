// Prepares an installation from its program folder: the connection files, both databases, their tables
// and the installation data. Safe to run again; it only adds what is missing.
#include "common/schema/Installation.h"
#include "platform/Failure.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    try {
        common::schema::setupInstallation(programFolder);
    } catch (const platform::Failure& failure) {
        std::fprintf(stderr, "dbsetup: %s\n", failure.message().toUtf8().constData());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dbsetup: %s\n", error.what());
        return 1;
    }
    std::printf("dbsetup: データベースの準備ができました (%s)\n",
                QDir::toNativeSeparators(programFolder).toUtf8().constData());
    return 0;
}
