#include "ReaderIntake.h"
#include "RollgateState.h"
#include "common/FileSearch.h"
#include "common/PeriodTimesLoader.h"
#include "common/TouchRecording.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStarter.h"
#include "platform/TextFile.h"
#include "platform/Values.h"
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace rollgate {

namespace {

const QString kNoReaderFileMessage = QStringLiteral("出席データがありません");
const QString kEmptyReaderFileMessage = QStringLiteral("データはありません");
const QString kCannotCreateLocalCopyMessage = QStringLiteral("出席データが作成できません");
const QString kCheckSettingsMessage = QStringLiteral("初期設定を確認してください");
const QString kFolderFileFailedMessage = QStringLiteral("出席データを取り込めませんでした。\n%1");
const QString kRejectedLinesMessage = QStringLiteral("取り込めない行が%1行ありました。\n%2 に保存しました。");
const QString kRescuedMessage =
    QStringLiteral("出席データを保存できませんでした。読み取ったデータを次のファイルに保管しました。\n%1");

// A reader (or terminal) may append a touch while its file is being read; the file is read again before
// it is deleted, and the work starts over when it changed. After this many tries the file is left alone.
constexpr int kMaxReads = 3;

QString programFile(const QString& name)
{
    return QDir(platform::programFolder()).filePath(name);
}

// Writes the bytes as they are (the file is in the readers' code page already).
void writeBytes(const QString& path, const QByteArray& content, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode) || file.write(content) != content.size() || !file.flush())
        throw platform::Failure(QStringLiteral("ファイルを書き込めません（%1）").arg(path));
}

// Keeps the lines that could not be recorded, exactly as read, before their file goes away.
void keepRejectedLines(const std::vector<RawLine>& rejected)
{
    if (rejected.empty())
        return;
    QByteArray content;
    for (const RawLine& line : rejected)
        content += line.bytes + "\r\n";
    writeBytes(programFile(kRejectedLinesFileName), content, QIODevice::Append);
}

void tellRejected(const IntakeResult& result)
{
    if (result.rejected > 0)
        platform::showMessage(kRejectedLinesMessage.arg(result.rejected).arg(programFile(kRejectedLinesFileName)));
}

// The commit failed after the reader's file was deleted: put the file back on the reader; when that fails
// too, keep the fetched lines in a file of their own and say where.
void restoreReaderFile(ReaderFileService& readers, const ReaderAddress& address, const QByteArray& content)
{
    try {
        readers.append(address, kReaderFileName, content);
        return;
    } catch (const platform::Failure&) {
    }
    const QString rescue = programFile(QStringLiteral("出席データ_退避_%1.txt")
                                           .arg(platform::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss"))));
    try {
        writeBytes(rescue, content, QIODevice::Truncate);
        platform::showMessage(kRescuedMessage.arg(rescue));
    } catch (const platform::Failure&) {
        platform::showMessage(kRescuedMessage.arg(programFile(kReaderFileName)));
    }
}

IntakeResult fetchFromReader(RollgateState& state, const QString& machineEntry, ReaderFileService& readers,
                             IntakeProgress& progress, TouchLineReader& lineReader)
{
    IntakeResult result;
    const QString localCopy = programFile(kReaderFileName);
    QFile::remove(localCopy);
    const ReaderAddress address{state.readerNetworkPrefix + u'.' + machineEntry.trimmed(), state.readerLogin,
                                state.readerFolder};
    readers.setKeepAlive([&progress] { progress.keepAlive(); });
    try {
        // Only the touch file itself: the folder also holds kamoku.txt and other files the system writes.
        if (!readers.list(address).contains(kReaderFileName)) {
            platform::showMessage(kNoReaderFileMessage);
            return result;
        }
        for (int read = 1;; ++read) {
            const QByteArray content = readers.download(address, kReaderFileName);
            writeBytes(localCopy, content, QIODevice::Truncate);
            const std::vector<RawLine> lines = splitLines(content);
            if (lines.empty()) {
                progress.showStatus(QString());
                platform::showMessage(kEmptyReaderFileMessage);
                return result;
            }
            platform::SqlTransaction transaction(state.context.attendance);
            int recorded = 0;
            const std::vector<RawLine> rejected = lineReader.recordLines(lines, recorded);
            progress.keepAlive();
            if (readers.download(address, kReaderFileName) != content) {
                if (read < kMaxReads)
                    continue; // the transaction rolls back; read the grown file again
                throw platform::Failure(QStringLiteral("the reader's file keeps changing"));
            }
            keepRejectedLines(rejected);
            readers.remove(address, kReaderFileName);
            try {
                transaction.commit();
            } catch (const platform::Failure&) {
                restoreReaderFile(readers, address, content);
                throw;
            }
            result.end = IntakeEnd::Finished;
            result.recorded = recorded;
            result.rejected = static_cast<int>(rejected.size());
            result.files = 1;
            break;
        }
    } catch (const platform::Failure&) {
        // The login stays out of every message: only this fixed text is shown.
        platform::showMessage(kNetworkMessage);
        return IntakeResult{};
    }
    tellRejected(result);
    return result;
}

// One terminal file: recorded and emptied in one transaction, or left as it was.
void takeFolderFile(const QString& path, common::AppContext& context, TouchLineReader& lineReader,
                    IntakeProgress& progress, IntakeResult& result)
{
    for (int read = 1;; ++read) {
        const QByteArray content = platform::readFileBytes(path);
        const std::vector<RawLine> lines = splitLines(content);
        if (lines.empty())
            return; // an empty file is left untouched
        platform::SqlTransaction transaction(context.attendance);
        int recorded = 0;
        const std::vector<RawLine> rejected = lineReader.recordLines(lines, recorded);
        progress.keepAlive();
        if (platform::readFileBytes(path) != content) {
            if (read < kMaxReads)
                continue;
            throw platform::Failure(QStringLiteral("the file keeps changing"));
        }
        keepRejectedLines(rejected);
        QFile file(path);
        if (!file.resize(0))
            throw platform::Failure(QStringLiteral("ファイルを空にできません（%1）").arg(path));
        try {
            transaction.commit();
        } catch (const platform::Failure&) {
            writeBytes(path, content, QIODevice::Truncate);
            throw;
        }
        result.recorded += recorded;
        result.rejected += static_cast<int>(rejected.size());
        ++result.files;
        return;
    }
}

IntakeResult takeFromFolders(RollgateState& state, IntakeProgress& progress, TouchLineReader& lineReader)
{
    const QString localCopy = programFile(kReaderFileName);
    if (!QFileInfo::exists(localCopy)) {
        QFile file(localCopy);
        if (!file.open(QIODevice::WriteOnly)) {
            platform::showMessage(kCannotCreateLocalCopyMessage);
            return {};
        }
    }
    // An empty setting would search the whole file system.
    if (state.readerDataFolder.trimmed().isEmpty()) {
        platform::showMessage(kCheckSettingsMessage);
        return {};
    }
    QStringList files;
    try {
        files = common::GetFilesMostDeep(state.readerDataFolder, kReaderFileName);
    } catch (const platform::Failure&) {
        platform::showMessage(kCheckSettingsMessage);
        return {};
    }
    // The fetched copy of a reader file is not a terminal's file: reading it would record its touches twice.
    const QString localCanonical = QFileInfo(localCopy).canonicalFilePath();
    files.removeIf([&](const QString& path) { return QFileInfo(path).canonicalFilePath() == localCanonical; });
    if (files.isEmpty()) {
        platform::showMessage(kCheckSettingsMessage);
        return {};
    }
    IntakeResult result;
    for (const QString& path : files) {
        try {
            takeFolderFile(path, state.context, lineReader, progress, result);
        } catch (const platform::Failure&) {
            platform::showMessage(kFolderFileFailedMessage.arg(path));
            return {};
        }
    }
    result.end = IntakeEnd::Finished;
    tellRejected(result);
    return result;
}

} // namespace

bool loadReaderSettings(RollgateState& state)
{
    state.readerNetworkPrefix.clear();
    state.readerLogin.clear();
    state.readerDataFolder.clear();
    state.readerFolder.clear();
    QSqlQuery query = platform::runSql(state.context.master, QStringLiteral("SELECT * FROM 期"));
    if (!query.next())
        return false;
    state.readerNetworkPrefix = platform::fieldText(query, QStringLiteral("ip"));
    state.readerLogin = platform::fieldText(query, QStringLiteral("idpass"));
    state.readerDataFolder = platform::fieldText(query, QStringLiteral("File"));
    state.readerFolder = platform::fieldText(query, QStringLiteral("Dir"));
    return true;
}

bool isAcceptedMachineEntry(const QString& entry)
{
    if (entry == kUsbWord)
        return true;
    const std::optional<double> number = platform::values::toNumber(entry);
    return number && *number <= 254;
}

IntakeResult ImportReaderTouches(RollgateState& state, const QString& machineEntry, ReaderFileService& readers,
                                 IntakeProgress& progress)
{
    if (!isAcceptedMachineEntry(machineEntry)) {
        platform::showMessage(kBadMachineNumberMessage);
        return IntakeResult{IntakeEnd::BadMachineNumber};
    }
    progress.showStatus(kIntakeWaitingText);
    progress.keepAlive();

    std::optional<TouchLineReader> lineReader;
    try {
        // Without period times every touch would land outside all periods: stop rather than store that.
        if (!common::LoadPeriodTimes(state.context))
            return {};
        const std::optional<ReaderFormat> format = readReaderFormat(state.context.master);
        if (!format) {
            platform::showMessage(kReaderFormatMessage);
            return {};
        }
        lineReader.emplace(state.context, *format);
    } catch (const platform::Failure& failure) {
        platform::showMessage(failure.message());
        return {};
    }
    if (machineEntry == kUsbWord)
        return takeFromFolders(state, progress, *lineReader);
    return fetchFromReader(state, machineEntry, readers, progress, *lineReader);
}

TouchLineReader::TouchLineReader(common::AppContext& context, const ReaderFormat& format)
    : m_context(context), m_format(format)
{
    QString columns;
    for (int period = 1; period <= common::kPeriodsPerDay; ++period)
        columns += QStringLiteral(", \"%1jikmno\"").arg(period);
    QSqlQuery query = platform::runSql(context.master, QStringLiteral("SELECT Kyoubi%1 FROM 時間割マスター").arg(columns));
    while (query.next()) {
        const int weekday = platform::field(query, QStringLiteral("Kyoubi")).toInt();
        if (m_timetable.count(weekday))
            continue; // the first row of a weekday counts
        auto& subjects = m_timetable[weekday];
        for (int period = 1; period <= common::kPeriodsPerDay; ++period)
            subjects[period] = platform::fieldText(query, QStringLiteral("%1jikmno").arg(period));
    }
}

int TouchLineReader::periodOf(const QString& time) const
{
    const QTime t = platform::values::parseTime(time).value_or(QTime());
    for (int period = 1; period <= common::kPeriodsPerDay; ++period) {
        if (t <= m_context.periods.end[period])
            return period;
    }
    return 0;
}

QString TouchLineReader::timetableSubject(const QString& date, int period) const
{
    const std::optional<QDate> day = platform::values::parseDate(date);
    if (!day)
        return {};
    const int weekday = day->dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    const auto row = m_timetable.find(weekday);
    if (row == m_timetable.end())
        return {};
    return row->second[period];
}

std::vector<RawLine> TouchLineReader::recordLines(const std::vector<RawLine>& lines, int& recorded)
{
    std::vector<RawLine> rejected;
    std::vector<common::Touch> touches;
    for (const RawLine& line : lines) {
        if (!line.text) {
            rejected.push_back(line);
            continue;
        }
        const QStringList fields = line.text->split(u',');
        const std::optional<QString> card = fieldAt(fields, m_format.gno);
        if (!card || card->isEmpty())
            continue; // no card, no touch
        const std::optional<QString> stamp = fieldAt(fields, m_format.ymd);
        const std::optional<QString> date = stamp ? stampDate(*stamp) : std::nullopt;
        const std::optional<QString> time = stamp ? stampTime(*stamp) : std::nullopt;
        if (!date || !time) {
            rejected.push_back(line);
            continue;
        }
        const int period = periodOf(*time);
        QString subject;
        if (m_format.kamoku >= 2) {
            const std::optional<QString> field = fieldAt(fields, m_format.kamoku);
            if (!field) {
                rejected.push_back(line);
                continue;
            }
            subject = *field;
        }
        if (subject.isEmpty() && period >= 1 && period <= common::kPeriodsPerDay)
            subject = timetableSubject(*date, period);
        touches.push_back({*card, *date, *time, common::TouchMode::ReaderTouch, period, subject});
        ++recorded;
    }
    common::RecordTouches(m_context, touches);
    return rejected;
}

} // namespace rollgate
