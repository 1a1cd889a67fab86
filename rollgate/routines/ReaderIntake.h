#pragma once
#include "ReaderFileService.h"
#include "ReaderLines.h"
#include "common/AppContext.h"
#include "common/DatabaseLocations.h"
#include <QString>
#include <map>

namespace rollgate {
struct RollgateState;

// How the intake shows that it is working; the intake screen puts it into its status line.
class IntakeProgress {
public:
    virtual ~IntakeProgress() = default;
    virtual void showStatus(const QString& text) = 0;
    // Called while the intake waits on a reader, so the window can repaint.
    virtual void keepAlive() = 0;
};

inline const QString kIntakeWaitingText = QStringLiteral("出席データ取込開始しました。しばらくお待ちください。");
inline const QString kBadMachineNumberMessage = QStringLiteral("機種番号を正しく入力してください");
inline const QString kNetworkMessage = QStringLiteral("ネットワークを確認してください");
inline const QString kUsbWord = QStringLiteral("usb");
// Lines that cannot be recorded are kept in the data folder, as they were read.
using common::kRejectedLinesFileName;
// The intake renames a reader's (or terminal's) touch file to this name, beside it, before it reads it: a
// touch the reader writes meanwhile goes into a new touch file instead of being deleted unread.
inline const QString kTakenFileName = QStringLiteral("出席データ_取込中.txt");
// A work copy that may hold touches not stored is kept in the data folder as kUnsavedLinesPrefix + time +
// ".txt": a whole reader file, every room and lesson of its day.
using common::kUnsavedLinesPrefix;

// A kept copy of a reader file, wherever the operator has put it: its name begins with kUnsavedLinesPrefix.
bool isKeptReaderCopy(const QString& path);

// Reads 期 into the state's reader settings (empty texts when a column is empty). False when there is no row:
// the settings are then all empty.
bool loadReaderSettings(RollgateState& state);

// "usb", or a machine number that is a number no greater than 254.
bool isAcceptedMachineEntry(const QString& entry);

enum class IntakeEnd {
    BadMachineNumber, // told; the focus belongs on the machine number box
    Stopped,          // told why; nothing else to do
    Finished,         // the imported-lesson list should be refreshed
};

struct IntakeResult {
    IntakeEnd end = IntakeEnd::Stopped;
    int recorded = 0; // touches recorded
    int rejected = 0; // lines that could not be recorded (kept in the rejected-lines file)
    int files = 0;    // files taken in
};

// ImportReaderTouches: the touches of one reader over FTP (machineEntry a number) or of every 出席データ.txt
// below the terminals' data folder (machineEntry "usb"). Each file is renamed to kTakenFileName where the
// reader allows it, its lines are stored in one transaction whose commit is on disk, and only then is it
// deleted (a folder's touch file is left empty). A crash or a failure at any step leaves the file in place,
// and the next intake records only the lines not stored yet: what was stored is known by the reader (or
// folder) and the content, whatever name the file has now. A file that another intake took meanwhile is
// passed over. Messages go through platform::dialogs().
IntakeResult ImportReaderTouches(RollgateState& state, const QString& machineEntry, ReaderFileService& readers,
                                 IntakeProgress& progress);

// The line procedure on its own, for one file's lines. Records every recordable line with RecordTouch and
// returns the lines that cannot be recorded: every line ReaderLineChecker finds at fault, but for an empty
// line, which is passed over. Throws platform::Failure on a database error.
class TouchLineReader {
public:
    TouchLineReader(common::AppContext& context, const ReaderFormat& format);
    std::vector<RawLine> recordLines(const std::vector<RawLine>& lines, int& recorded);
    // The period of a time of day by the period end times: 1..6, or 0 after the last.
    int periodOf(const QString& time) const;

private:
    QString timetableSubject(const QString& date, int period) const;

    common::AppContext& m_context;
    ReaderLineChecker m_lines;
    std::map<int, std::array<QString, common::kPeriodsPerDay + 1>> m_timetable; // by Kyoubi
};

} // namespace rollgate
