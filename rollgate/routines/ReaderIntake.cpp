#include "ReaderIntake.h"
#include "common/ProgramLog.h"
#include "RejectedLines.h"
#include "RollgateState.h"
#include "StoredReaderFiles.h"
#include "common/DatabaseLocations.h"
#include "common/FileSearch.h"
#include "common/PeriodTimesLoader.h"
#include "common/TouchRecording.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/DurableTransaction.h"
#include "platform/TestHook.h"
#include "platform/TextFile.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <optional>

namespace rollgate {

namespace {

const QString kNoReaderFileMessage = QStringLiteral("出席データがありません");
const QString kEmptyReaderFileMessage = QStringLiteral("データはありません");
const QString kCannotCreateLocalCopyMessage = QStringLiteral("出席データが作成できません");
const QString kCheckSettingsMessage = QStringLiteral("初期設定を確認してください");
const QString kFolderFileFailedMessage = QStringLiteral("出席データを取り込めませんでした。\n%1\n%2");
const QString kSetAsideMessage = QStringLiteral(
    "前回の取込が途中で終わったため、そのとき読み取った出席データを次のファイルに残しました。\n%1\n"
    "その出席データは読取装置に残っていて、この取込で記録されます。このファイルを取り込む必要はありません。");
const QString kStoredButNotDeleted = QStringLiteral(
    "読取装置の出席データを削除できませんでした。読み取ったデータは保存済みで、次の取込で重ねて記録されることはありません。");
const QString kKeepsChanging =
    QStringLiteral("読取装置の出席データが書き込み中です。読み取った分は保存しました。もう一度取り込んでください。");

// A reader (or terminal) may write to a file that the intake is reading; the file is read again after its
// lines are stored and the work goes on with what was added. After this many reads the file is left for
// the next intake.
constexpr int kMaxReads = 3;

// Writes the bytes as they are (the file is in the readers' code page already).
void writeBytes(const QString& path, const QByteArray& content, QIODevice::OpenMode mode)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | mode) || file.write(content) != content.size() || !file.flush())
        throw platform::Failure(QStringLiteral("ファイルを書き込めません（%1）").arg(path));
}

void tellRejected(const IntakeResult& result)
{
    if (result.rejected > 0)
        platform::showMessage(rejectedLinesMessage(result.rejected));
}

// What one reader step's failure means to the operator (the login itself is never part of it).
QString readerTrouble(const platform::Failure& failure)
{
    const auto* ftp = dynamic_cast<const platform::FtpError*>(&failure);
    if (!ftp)
        return failure.message(); // the database's own reason
    switch (ftp->kind()) {
    case platform::FtpError::Kind::Login:
        return QStringLiteral("読取装置がログインを受け付けませんでした（ユーザー名とパスワードを確認してください）");
    case platform::FtpError::Kind::Connect:
        return QStringLiteral("読取装置に接続できません");
    case platform::FtpError::Kind::Timeout:
        return QStringLiteral("読取装置が応答しません");
    case platform::FtpError::Kind::NotFound:
        return QStringLiteral("読取装置のフォルダーまたはファイルが見つかりません");
    case platform::FtpError::Kind::Transfer:
        break;
    }
    return QStringLiteral("読取装置との通信が途中で切れました");
}

void tellNetwork(const QString& reason)
{
    platform::showMessage(kNetworkMessage + u'\n' + reason);
}

// The stored lines of one read of a file.
struct Stored {
    int recorded = 0;
    std::vector<RawLine> rejected;
};

// One unit of work: the lines of a file that are not stored yet from its place, recorded, and the whole
// content remembered as stored there (and under alsoRemember, when given). A place is a reader (host and
// folder) or a terminal's folder: what was stored is known by the place and the content, whatever name the
// file bears now. content() is asked once the unit holds the raw table, so that of two intakes of one file
// the second reads what the first left; it gives nullopt when the file has gone meanwhile (another intake
// stored and deleted it), and then nothing is stored. The commit is durable, as the caller deletes the file
// next. Rejected lines are kept after the commit, so a failed commit leaves no trace of them for the next
// read to double.
std::optional<Stored> storeContent(common::AppContext& context, TouchLineReader& lineReader, const QString& place,
                                   const std::function<std::optional<QByteArray>()>& content,
                                   const QString& alsoRemember = {})
{
    Stored stored;
    platform::testHook("intake-store-begins");
    platform::DurableTransaction transaction(context.attendance);
    // Two intakes of one file take turns: the second sees what the first stored.
    platform::lockTableForWriting(context.attendance, QStringLiteral("出席データ"));
    const std::optional<QByteArray> bytes = content();
    if (!bytes)
        return std::nullopt;
    if (holdsLines(*bytes)) {
        const qsizetype start = storedStart(context.attendance, place, *bytes);
        const std::vector<RawLine> lines = splitLines(bytes->mid(start));
        if (!lines.empty())
            stored.rejected = lineReader.recordLines(lines, stored.recorded);
        QStringList places{place};
        if (!alsoRemember.isEmpty())
            places << alsoRemember;
        rememberStored(context.attendance, places, *bytes);
    }
    platform::testHook("intake-before-commit");
    transaction.commit();
    platform::testHook("intake-after-commit");
    keepRejectedLines(stored.rejected);
    return stored;
}

void addUp(IntakeResult& result, const Stored& stored)
{
    result.recorded += stored.recorded;
    result.rejected += static_cast<int>(stored.rejected.size());
}

// ---- FTP ----

// The entry whose name reads as the wanted name in UTF-8 or in the readers' code page, as the reader
// spells it (its bytes go back to the reader unchanged).
std::optional<QByteArray> findEntry(const QList<QByteArray>& names, const QString& wanted)
{
    for (const QByteArray& name : names) {
        if (QString::fromUtf8(name) == wanted && name.isValidUtf8())
            return name;
        if (platform::decodeCp932(name) == wanted)
            return name;
    }
    return std::nullopt;
}

// A name of ours in the same encoding as the reader's own name beside it.
QByteArray sameEncoding(const QByteArray& readerName, const QString& name)
{
    if (readerName.isValidUtf8())
        return name.toUtf8();
    return platform::encodeCp932(name).value_or(name.toUtf8());
}

QString readerPlace(const ReaderAddress& address)
{
    return QStringLiteral("ftp://%1/%2/").arg(address.host, address.folder);
}

QString workCopySource()
{
    return QStringLiteral("file:") + QFileInfo(common::dataFile(kReaderFileName)).absoluteFilePath();
}

// The fetched copy in the data folder must not be replaced while it may hold touches that are not
// stored: the lines the store never finished with are set aside under a name of their own, without the
// start of the file an earlier read stored, so that taking them in where a reader lost its file records no
// line twice. They are not recorded here, since their lessons may have been authenticated since: a reader's
// file is deleted only once it is stored, so the reader still holds these lines, and its intake records
// those not stored yet.
void keepUnstoredWorkCopy(common::AppContext& context)
{
    const QString workCopy = common::dataFile(kReaderFileName);
    if (!QFileInfo::exists(workCopy))
        return;
    const QByteArray content = platform::readFileBytes(workCopy);
    if (content.isEmpty())
        return;
    const qsizetype stored = storedStart(context.attendance, workCopySource(), content);
    if (stored == content.size())
        return;
    const QString aside = common::dataFile(
        kUnsavedLinesPrefix + platform::Clock::now().toString(QStringLiteral("yyyyMMddHHmmss")) + QStringLiteral(".txt"));
    // Kept first: a crash in between leaves the work copy, which the next intake sets aside again.
    writeBytes(aside, content.mid(stored), QIODevice::NewOnly);
    if (!QFile::remove(workCopy))
        throw platform::Failure(QStringLiteral("ファイルを削除できません（%1）").arg(workCopy));
    platform::showMessage(kSetAsideMessage.arg(aside));
}

// Stores one file on the reader and deletes it. firstRead: the content already fetched, when the file is
// the touch file itself (a reader without rename). False when the file kept changing.
bool takeReaderFile(RollgateState& state, ReaderFileService& readers, const ReaderAddress& address,
                    const QByteArray& name, std::optional<QByteArray> firstRead, TouchLineReader& lineReader,
                    IntakeProgress& progress, IntakeResult& result, bool& stored)
{
    for (int read = 1; read <= kMaxReads; ++read) {
        const QByteArray content = firstRead ? *firstRead : readers.download(address, name);
        firstRead.reset();
        platform::testHook("intake-after-download");
        if (holdsLines(content)) {
            writeBytes(common::dataFile(kReaderFileName), content, QIODevice::Truncate);
            addUp(result, *storeContent(state.context, lineReader, readerPlace(address), [&] { return content; },
                                        workCopySource()));
            stored = true;
            progress.keepAlive();
            // Deleted only while it is exactly what was stored: anything added is read on the next round.
            if (readers.download(address, name) != content)
                continue;
        }
        platform::testHook("intake-before-delete");
        readers.remove(address, name);
        platform::testHook("intake-after-delete");
        ++result.files;
        return true;
    }
    return false;
}

IntakeResult fetchFromReader(RollgateState& state, const QString& machineEntry, ReaderFileService& readers,
                             IntakeProgress& progress, TouchLineReader& lineReader)
{
    IntakeResult result;
    const ReaderAddress address{state.readerNetworkPrefix + u'.' + machineEntry.trimmed(), state.readerLogin,
                                state.readerFolder};
    readers.setKeepAlive([&progress] { progress.keepAlive(); });
    bool stored = false; // some lines of this reader are stored: the list is worth refreshing
    try {
        keepUnstoredWorkCopy(state.context);
        const QList<QByteArray> names = readers.list(address);
        // Only the touch file itself (the folder also holds kamoku.txt and other files the system writes),
        // and the file an earlier intake renamed but did not finish.
        const std::optional<QByteArray> touchFile = findEntry(names, kReaderFileName);
        const std::optional<QByteArray> leftOver = findEntry(names, kTakenFileName);
        if (!touchFile && !leftOver) {
            platform::showMessage(kNoReaderFileMessage);
            return result;
        }
        bool settled = true;
        if (leftOver) {
            settled = takeReaderFile(state, readers, address, *leftOver, std::nullopt, lineReader, progress, result,
                                     stored);
        }
        if (touchFile && settled) {
            const QByteArray content = readers.download(address, *touchFile);
            if (!holdsLines(content)) {
                if (result.files == 0) {
                    progress.showStatus(QString());
                    platform::showMessage(kEmptyReaderFileMessage);
                    return result;
                }
            } else {
                const QByteArray taken = sameEncoding(*touchFile, kTakenFileName);
                if (readers.rename(address, *touchFile, taken)) {
                    platform::testHook("intake-after-rename");
                    settled = takeReaderFile(state, readers, address, taken, std::nullopt, lineReader, progress,
                                             result, stored);
                } else {
                    settled = takeReaderFile(state, readers, address, *touchFile, content, lineReader, progress,
                                             result, stored);
                }
            }
        }
        if (!settled)
            platform::showMessage(kKeepsChanging);
    } catch (const platform::Failure& failure) {
        if (!stored) {
            tellNetwork(readerTrouble(failure));
            return IntakeResult{};
        }
        // What was read is stored; the reader's file stays and its stored lines are passed over next time.
        tellNetwork(readerTrouble(failure) + u'\n' + kStoredButNotDeleted);
    }
    result.end = IntakeEnd::Finished;
    tellRejected(result);
    return result;
}

// ---- terminal folders ----

QString takenPathBeside(const QString& touchFile)
{
    return QFileInfo(touchFile).absoluteDir().filePath(kTakenFileName);
}

// The terminal folder of a file; empty when the folder has gone.
QString folderPlace(const QString& file)
{
    const QString folder = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QString() : QStringLiteral("file:") + folder + u'/';
}

// The file's bytes, or nullopt when it is not there (any other failure to read it is told).
std::optional<QByteArray> bytesIfThere(const QString& path)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return platform::readFileBytes(path);
}

// A taken file: stored, then deleted. A file another intake took meanwhile is passed over.
void storeTakenFile(const QString& taken, common::AppContext& context, TouchLineReader& lineReader,
                    IntakeProgress& progress, IntakeResult& result)
{
    const QString place = folderPlace(taken);
    if (place.isEmpty())
        return;
    const std::optional<Stored> stored =
        storeContent(context, lineReader, place, [&taken] { return bytesIfThere(taken); });
    if (!stored)
        return;
    addUp(result, *stored);
    progress.keepAlive();
    // The terminal's touch file stays in place, empty unless the terminal has made it anew meanwhile.
    QFile touchFile(QFileInfo(taken).absoluteDir().filePath(kReaderFileName));
    if (!touchFile.exists())
        touchFile.open(QIODevice::WriteOnly | QIODevice::NewOnly); // already there: a terminal made it first
    platform::testHook("intake-before-delete");
    if (!QFile::remove(taken) && QFileInfo::exists(taken))
        throw platform::Failure(QStringLiteral("ファイルを削除できません（%1）").arg(taken));
    platform::testHook("intake-after-delete");
    ++result.files;
}

// One terminal touch file: renamed, then stored and deleted. An empty file is left untouched.
void takeFolderFile(const QString& path, common::AppContext& context, TouchLineReader& lineReader,
                    IntakeProgress& progress, IntakeResult& result)
{
    if (QFileInfo(path).size() == 0)
        return; // empty, or taken by another intake since the search
    const QString taken = takenPathBeside(path);
    if (QFileInfo::exists(taken))
        storeTakenFile(taken, context, lineReader, progress, result);
    if (!QFile::rename(path, taken)) {
        if (!QFileInfo::exists(path))
            return;
        throw platform::Failure(QStringLiteral("ファイルの名前を変更できません（%1）").arg(path));
    }
    platform::testHook("intake-after-rename");
    storeTakenFile(taken, context, lineReader, progress, result);
}

IntakeResult takeFromFolders(RollgateState& state, IntakeProgress& progress, TouchLineReader& lineReader)
{
    const QString localCopy = common::dataFile(kReaderFileName);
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
    QStringList leftOvers; // renamed by an intake that did not finish
    try {
        files = common::GetFilesMostDeep(state.readerDataFolder, kReaderFileName);
        leftOvers = common::GetFilesMostDeep(state.readerDataFolder, kTakenFileName);
    } catch (const platform::Failure& failure) {
        common::reportFailureAs(kCheckSettingsMessage, failure.message());
        return {};
    }
    // The fetched copy of a reader file is not a terminal's file: reading it would record its touches twice.
    const QString localCanonical = QFileInfo(localCopy).canonicalFilePath();
    files.removeIf([&](const QString& path) { return QFileInfo(path).canonicalFilePath() == localCanonical; });
    if (files.isEmpty() && leftOvers.isEmpty()) {
        platform::showMessage(kCheckSettingsMessage);
        return {};
    }
    IntakeResult result;
    QString current;
    try {
        for (const QString& path : leftOvers) {
            current = path;
            if (QFileInfo::exists(path))
                storeTakenFile(path, state.context, lineReader, progress, result);
        }
        for (const QString& path : files) {
            current = path;
            takeFolderFile(path, state.context, lineReader, progress, result);
        }
    } catch (const platform::Failure& failure) {
        common::reportFailure(kFolderFileFailedMessage.arg(current, failure.message()));
        return {};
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
    state.readerNetworkPrefix = platform::fieldText(query, common::col::ip);
    state.readerLogin = platform::fieldText(query, common::col::idpass);
    state.readerDataFolder = platform::fieldText(query, common::col::File);
    state.readerFolder = platform::fieldText(query, common::col::Dir);
    return true;
}

bool isKeptReaderCopy(const QString& path)
{
    return QFileInfo(path).fileName().startsWith(kUnsavedLinesPrefix);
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
        ensureStoredReaderFiles(state.context.attendance);
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return {};
    }
    if (machineEntry == kUsbWord)
        return takeFromFolders(state, progress, *lineReader);
    return fetchFromReader(state, machineEntry, readers, progress, *lineReader);
}

TouchLineReader::TouchLineReader(common::AppContext& context, const ReaderFormat& format)
    : m_context(context), m_lines(format, SubjectField::Read)
{
    QString columns;
    for (int period = 1; period <= common::kPeriodsPerDay; ++period)
        columns += QStringLiteral(", \"%1jikmno\"").arg(period);
    QSqlQuery query = platform::runSql(context.master, QStringLiteral("SELECT Kyoubi%1 FROM 時間割マスター").arg(columns));
    while (query.next()) {
        const int weekday = platform::field(query, common::col::Kyoubi).toInt();
        if (m_timetable.count(weekday))
            continue; // the first row of a weekday counts
        auto& subjects = m_timetable[weekday];
        for (int period = 1; period <= common::kPeriodsPerDay; ++period)
            subjects[period] = platform::fieldText(query, common::col::timetablePeriod(period));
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
    touches.reserve(lines.size());
    QString subject; // the line before's, used again while the lines carry the same one
    for (const RawLine& raw : lines) {
        const ReaderLine& line = m_lines.read(raw);
        if (line.fault == LineFault::Blank)
            continue; // a blank line holds no touch
        if (line.fault != LineFault::None) {
            rejected.push_back(raw);
            continue;
        }
        const int period = periodOf(line.time);
        if (subject != line.subject)
            subject = line.subject.toString();
        QString lineSubject = subject;
        if (lineSubject.isEmpty() && period >= 1 && period <= common::kPeriodsPerDay)
            lineSubject = timetableSubject(line.date, period);
        touches.push_back({line.card.toString(), line.date, line.time, common::TouchMode::ReaderTouch, period, lineSubject});
        ++recorded;
    }
    common::RecordTouches(m_context, touches);
    return rejected;
}

} // namespace rollgate
