#pragma once
#include <QLoggingCategory>
#include <QString>

namespace common {

// The running program's logging category: "velmora.<program>" while its log is open, "velmora" otherwise.
const QLoggingCategory& programLog();

// The program's log, open for the life of this object: every message of the program (its own category's
// and Qt's) goes with the time and its kind into "<program>.log" in the data folder (dataFolder), after
// what earlier runs wrote. A log that cannot be written takes nothing from the program: the messages then go to
// standard error. Whatever a line holds, passwords of connection strings and logins of addresses are
// masked before it is written (maskSecrets).
class ProgramLog {
public:
    // program: the program's folder name (ASCII), which names the category and the file. folder: where
    // the file goes; the data folder when empty.
    explicit ProgramLog(const QString& program, const QString& folder = {});
    ~ProgramLog();
    ProgramLog(const ProgramLog&) = delete;
    ProgramLog& operator=(const ProgramLog&) = delete;

    // False when the messages go to standard error.
    bool writesToFile() const { return m_toFile; }
    const QString& filePath() const { return m_path; }

private:
    QString m_path;
    bool m_toFile = false;
};

// The text with a connection string's password ("Password=…", "Pwd=…") and an address's login
// ("ftp://user:…@") masked by "***".
QString maskSecrets(const QString& text);

// Writes a failure's reason into the program's log.
void logFailure(const QString& reason);

// The one way a failure is reported: its reason into the log, and a message box (through the dialog
// seam, so routines report through it too) that tells the reason under the given title.
void reportFailure(const QString& reason, const QString& title = {});
// The same where the user is told in the program's own words rather than by the reason.
void reportFailureAs(const QString& shown, const QString& reason, const QString& title = {});

} // namespace common
