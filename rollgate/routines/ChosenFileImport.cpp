#include "ChosenFileImport.h"
#include "common/ProgramLog.h"
#include "ReaderIntake.h"
#include "ReaderLines.h"
#include "RejectedLines.h"
#include "RollgateState.h"
#include "common/FolderMemory.h"
#include "common/LatenessRejudge.h"
#include "common/PeriodTimesLoader.h"
#include "common/SubjectPicker.h"
#include "common/TouchRecording.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "common/DatabaseLocations.h"
#include "platform/TextFile.h"
#include "platform/Values.h"
#include <QFile>
#include <QFileInfo>

namespace rollgate {

namespace {

const QString kNoFileGivenMessage = QStringLiteral("ファイルを指定してください");
const QString kNoSuchFileMessage = QStringLiteral("ファイルを確認してください");
const QString kWrongLayoutMessage = QStringLiteral("選択データが違います");
const QString kNoDataMessage = QStringLiteral("データがありません");
const QString kNoSubjectMessage = QStringLiteral("科目を選択してください");
const QString kNoPeriodMessage = QStringLiteral("時限を入力してください");
const QString kPeriodRangeMessage = QStringLiteral("時限は1～6を入力してください");
const QString kNoTermMessage = QStringLiteral("初期設定で期間日を入力してください。");
const QString kBadTermMessage = QStringLiteral("初期設定で期間日を正しく入力してください。");
const QString kOutsideTermMessage = QStringLiteral("データの日付が初期設定の期間外です");
const QString kWorkFileMessage =
    QStringLiteral("選択したファイルは読取機から取り込んだ出席データの作業ファイルで、その出席データは取り込み済みです。"
                   "二重に記録しないよう、このファイルからは取り込みませんでした。");
const QString kKeptCopyMessage =
    QStringLiteral("選択したファイルは途中で終わった取込のときに残した読取機の出席データの控えで、その日のすべての教室と授業の分を含みます。"
                   "一つの授業に取り込むと、そのすべてがその授業に記録されるため、このファイルからは取り込みませんでした。");

// The Part's quiet skips: a line without a card number or stamp field, and a heading. Every other fault
// is a bad line, kept for the operator.
bool isPassedOver(LineFault fault)
{
    return fault == LineFault::Blank || fault == LineFault::NoCard || fault == LineFault::NoStamp
           || fault == LineFault::NoDate;
}

bool isWorkFile(const QString& path)
{
    const QFileInfo workFile(common::dataFile(kReaderFileName));
    return workFile.exists() && QFileInfo(path).canonicalFilePath() == workFile.canonicalFilePath();
}

std::optional<QString> termDate(const QSqlQuery& query, const QString& column)
{
    const QVariant value = platform::field(query, column);
    if (value.metaType().id() == QMetaType::QDate)
        return platform::values::toShortDate(value.toDate());
    return platform::values::normalizeShortDate(value.toString().trimmed());
}

} // namespace

FileCheckEnd CheckIntakeFile(RollgateState& state, const QString& path)
{
    if (path.isEmpty()) {
        platform::showMessage(kNoFileGivenMessage);
        return FileCheckEnd::NoFileGiven;
    }
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile()) {
        platform::showMessage(kNoSuchFileMessage);
        return FileCheckEnd::NoSuchFile;
    }
    std::vector<RawLine> lines;
    try {
        lines = splitLines(platform::readFileBytes(path));
    } catch (const platform::Failure& failure) {
        common::reportFailureAs(kNoSuchFileMessage, failure.message());
        return FileCheckEnd::NoSuchFile;
    }
    for (const RawLine& line : lines) {
        // An empty or undecodable line says nothing about the layout; the next line decides.
        if (!line.text || line.text->isEmpty())
            continue;
        const QStringList fields = line.text->split(u',');
        if (fields.size() == 1) {
            platform::showMessage(kWrongLayoutMessage);
            return FileCheckEnd::Refused;
        }
        // The first field is the stamp here, whatever the reader format row says.
        if (const std::optional<ReaderStamp> stamp = readStamp(fields.first())) {
            state.currentLessonDate = stamp->date;
            state.intakeFilePath = path;
            return FileCheckEnd::Accepted;
        }
    }
    platform::showMessage(kNoDataMessage);
    return FileCheckEnd::Refused;
}

ChosenImportEnd ImportChosenFile(RollgateState& state, const QString& pickerText, const QString& periodText)
{
    if (pickerText.isEmpty()) {
        platform::showMessage(kNoSubjectMessage);
        return ChosenImportEnd::NoSubject;
    }
    const std::optional<double> periodNumber = platform::values::toNumber(periodText);
    if (!periodNumber) {
        platform::showMessage(kNoPeriodMessage);
        return ChosenImportEnd::BadPeriod;
    }
    const std::optional<int> period = platform::values::toWholeNumber(periodText);
    if (!period || *period < 1 || *period > common::kPeriodsPerDay) {
        platform::showMessage(kPeriodRangeMessage);
        return ChosenImportEnd::BadPeriod;
    }
    const QString subject = common::subjectCodeOf(pickerText);
    common::AppContext& context = state.context;
    // The work file holds the last reader file fetched, whose touches were recorded when it was fetched:
    // read again under the chosen subject and period they would be recorded a second time.
    if (isWorkFile(state.intakeFilePath)) {
        platform::showMessage(kWorkFileMessage);
        return ChosenImportEnd::Finished;
    }
    // A kept copy is a whole reader file: under one subject and period it would put every room's touches
    // into that one lesson.
    if (isKeptReaderCopy(state.intakeFilePath)) {
        platform::showMessage(kKeptCopyMessage);
        return ChosenImportEnd::Finished;
    }
    std::vector<RawLine> rejected;

    try {
        QString termStart;
        QString termEnd;
        {
            QSqlQuery query = platform::runSql(context.master, QStringLiteral("SELECT ksymd, keymd FROM 期"));
            if (!query.next()) {
                platform::showMessage(kNoTermMessage);
                return ChosenImportEnd::Stopped;
            }
            const std::optional<QString> start = termDate(query, QStringLiteral("ksymd"));
            const std::optional<QString> end = termDate(query, QStringLiteral("keymd"));
            if (!start || !end) {
                platform::showMessage(kBadTermMessage);
                return ChosenImportEnd::Stopped;
            }
            termStart = *start;
            termEnd = *end;
        }
        // A missing period table is told; the times loaded at start-up stay in use.
        common::LoadPeriodTimes(context);
        const std::optional<ReaderFormat> format = readReaderFormat(context.master);
        if (!format) {
            platform::showMessage(kReaderFormatMessage);
            return ChosenImportEnd::Stopped;
        }

        const std::vector<RawLine> lines = splitLines(platform::readFileBytes(state.intakeFilePath));

        bool outsideTerm = false;
        {
            platform::SqlTransaction transaction(context.attendance);
            QString lastDate;
            ReaderLineChecker checker(*format, SubjectField::Ignored);
            for (const RawLine& raw : lines) {
                const ReaderLine& line = checker.read(raw);
                if (line.fault != LineFault::None) {
                    if (!isPassedOver(line.fault))
                        rejected.push_back(raw);
                    continue;
                }
                if (platform::values::compareText(line.date, termStart) < 0
                    || platform::values::compareText(line.date, termEnd) > 0) {
                    outsideTerm = true; // told once the transaction has rolled back
                    break;
                }
                common::RecordTouch(context, line.card.toString(), line.date, line.time,
                                    common::TouchMode::ReaderTouch, *period, subject);
                lastDate = line.date;
            }
            if (!outsideTerm) {
                // A limit that was never stored (or is not minutes) leaves the judgements of the recording
                // as they are.
                const std::optional<int> limit =
                    platform::values::toWholeNumber(common::savedValue(context.master, common::LatenessLimit));
                if (!lastDate.isEmpty() && limit && *limit >= 0 && *limit <= 59)
                    common::RejudgeLateness(context, lastDate, *period, *limit);
                transaction.commit();
            }
        }
        if (outsideTerm) {
            platform::showMessage(kOutsideTermMessage);
            return ChosenImportEnd::Stopped;
        }
    } catch (const platform::Failure& failure) {
        common::reportFailure(failure.message());
        return ChosenImportEnd::Stopped;
    }

    // The reader intake's work file is emptied (it never is the file just imported, see above).
    const QString workFile = common::dataFile(kReaderFileName);
    if (QFileInfo::exists(workFile))
        QFile(workFile).resize(0);

    // Kept once the lines are stored, so a refused import that is pressed again keeps them only once.
    if (!rejected.empty()) {
        try {
            keepRejectedLines(rejected);
            platform::showMessage(rejectedLinesMessage(static_cast<int>(rejected.size())));
        } catch (const platform::Failure& failure) {
            common::reportFailure(failure.message());
        }
    }
    platform::showMessage(kChosenImportDoneMessage);
    return ChosenImportEnd::Finished;
}

} // namespace rollgate
