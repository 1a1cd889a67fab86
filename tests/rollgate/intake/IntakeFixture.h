#pragma once
#include "FtpTestServer.h"
#include "TestDatabases.h"
#include "platform/TextFile.h"
#include "routines/ReaderIntake.h"
#include "routines/RollgateState.h"
#include <QStringList>

// Databases with the installation data (format ymd 1, gno 2, kamoku 3; period 1 08:50-09:40, period 2
// 09:50-10:40 …; term 2026/04/01-2027/03/31; the clock on Monday 2026/06/15) and a rollgate state on them.
class IntakeTest : public DbTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // 期's reader columns.
    void setReaderSettings(const QString& ip, const QString& login, const QString& dir, const QString& dataFolder);
    void setTimetable(int weekday, const QStringList& subjectsOfPeriods1To6);
    void addSubject(const QString& code, const QString& name);
    // Every raw row as "card|date|period|subject|entry|exit|code|text", sorted.
    QStringList rawRows();
    int rawCount() { return count(ctx.attendance, QStringLiteral("SELECT COUNT(*) FROM 出席データ")); }
    // A statement fails when a raw row for the card is added (a trigger on this engine).
    void failOnRawInsert(const QString& card);
    // The commit fails when a raw row for the card was added (a deferred check on this engine).
    void failAtCommitAfterRawInsert(const QString& card);

    // Reader lines as the readers write them: CP932 with CRLF.
    static QByteArray readerFile(const QStringList& lines);
    // The file of that name in the data folder.
    QString dataFile(const QString& name) const;

    rollgate::RollgateState state;
};

// Lines in the reader layout whose stamp is no reader stamp (not 14 digits of a real date and time from
// 2000 to 2099); either intake keeps them as bad lines.
QStringList badStampLines();

// A reader intake service on the test server's port, with time-outs short enough for tests.
std::unique_ptr<rollgate::FtpReaderFileService> testReaderService(int port);

// Records what the intake shows in its status line.
class RecordingIntakeProgress : public rollgate::IntakeProgress {
public:
    void showStatus(const QString& text) override { statuses << text; }
    void keepAlive() override { ++keepAlives; }
    QStringList statuses;
    int keepAlives = 0;
};
