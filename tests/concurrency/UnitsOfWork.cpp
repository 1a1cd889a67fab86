/*
 * Encodes units of work from several routines as '|'-joined text, so a test can run them here
 * through run() or hand them to a child process. run() splits the text and dispatches on its first
 * field in runFields. Meanwhile a dialog seam answers every question yes and collects the
 * messages, and the previous seam is restored afterwards. startChild passes connection strings,
 * program folder, clock time, newline-joined jobs and hooks to the child through environment
 * variables. runChild, registered under "units-of-work", reads those variables, prints "ready",
 * waits for one stdin line, runs the jobs in order and exits with 0, 1, 2 or 3.
 */
#include "UnitsOfWork.h"
#include "TestChild.h"
#include "common/PeriodTimesLoader.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/ProgramStarter.h"
#include "platform/Values.h"
#include "routines/AttendanceCorrection.h"
#include "routines/ChosenFileImport.h"
#include "routines/LessonAuthentication.h"
#include "routines/ReaderIntake.h"
#include "routines/Resets.h"
#include "routines/RollgateState.h"
#include "routines/StatisticsRebuild.h"
#include <cstdio>

namespace jobs {

namespace {

const QChar kSeparator = u'|';

// Every message kept, every question answered yes.
class YesDialogs : public platform::DialogSeam {
public:
    // Messages are kept so that run() can report them as the reason a unit did not finish.
    void message(const QString& text, const QString&) override { messages << text; }
    platform::Answer askYesNo(const QString&, const QString&, platform::DefaultButton) override
    {
        return platform::Answer::Yes;
    }
    platform::Answer askYesNoCancel(const QString&, const QString&, platform::DefaultButton) override
    {
        return platform::Answer::Yes;
    }
    // Input boxes and file choosers are answered as cancelled: no text and empty paths.
    std::optional<QString> inputBox(const QString&, const QString&, const QString&) override { return std::nullopt; }
    QString openFileName(const QString&, const QString&, const QString&) override { return {}; }
    QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
    QStringList messages;
};

// The three progress classes do nothing; routines that require a progress object get one that
// shows nothing.
class NoAuthenticationProgress : public rollgate::AuthenticationProgress {
public:
    void begin() override {}
    void show(int) override {}
    void reset() override {}
};

class NoIntakeProgress : public rollgate::IntakeProgress {
public:
    void showStatus(const QString&) override {}
    void keepAlive() override {}
};

class NoRebuildProgress : public statsweep::RebuildProgress {
public:
    void setValue(int) override {}
    void yieldToEvents() override {}
};

QString job(const QStringList& fields) { return fields.join(kSeparator); }

// True when the unit of work finished.
bool runFields(common::AppContext& context, const QStringList& f)
{
    // Field layouts: authenticate|date|period|subject, correct|date|period|subject|card|code,
    // chosen|path|subject|period, reader|folder, rebuild|ISO date, and masterreset alone.
    const QString& kind = f.at(0);
    if (kind == QLatin1String("authenticate")) {
        const rollgate::LessonKey lesson{f.at(1), f.at(2).toInt(), f.at(3)};
        NoAuthenticationProgress progress;
        // The same lesson key is passed for both lesson arguments.
        return rollgate::AuthenticateLesson(context, lesson, lesson, progress) == rollgate::AuthenticationOutcome::Completed;
    }
    if (kind == QLatin1String("correct")) {
        // code indexes the judgement picker's items; the chosen item's text is read back into the
        // judgement handed to the correction.
        const auto picked = dayroll::ReadPickerText(dayroll::JudgementPickerItems().at(f.at(5).toInt()));
        return dayroll::CorrectByHand(context, dayroll::LessonKey{f.at(1), f.at(2).toInt(), f.at(3)}, f.at(4), *picked);
    }
    if (kind == QLatin1String("chosen")) {
        rollgate::RollgateState state;
        state.context = context;
        state.intakeFilePath = f.at(1);
        // The subject is passed with a fixed suffix appended, and the period as text.
        return rollgate::ImportChosenFile(state, f.at(2) + QStringLiteral("-科目"), f.at(3)) ==
               rollgate::ChosenImportEnd::Finished;
    }
    if (kind == QLatin1String("reader")) {
        rollgate::RollgateState state;
        state.context = context;
        state.readerDataFolder = f.at(1);
        // A default reader-file service is used; the touches come from the folder set in
        // readerDataFolder.
        rollgate::FtpReaderFileService noReaders;
        NoIntakeProgress progress;
        return rollgate::ImportReaderTouches(state, rollgate::kUsbWord, noReaders, progress).end ==
               rollgate::IntakeEnd::Finished;
    }
    if (kind == QLatin1String("rebuild")) {
        NoRebuildProgress progress;
        return statsweep::RebuildStatistics(context, QDate::fromString(f.at(1), Qt::ISODate), progress).completed;
    }
    if (kind == QLatin1String("masterreset"))
        return settings::runMasterReset(context) == settings::ResetEnd::Done;
    // run() catches this throw, so an unknown kind ends as "did not finish unknown job <kind>".
    throw platform::Failure(QStringLiteral("unknown job ") + kind);
}

int runChild()
{
    common::AppContext context;
    try {
        context.masterConnectionString = qEnvironmentVariable("VELMORA_CHILD_MASTER");
        context.attendanceConnectionString = qEnvironmentVariable("VELMORA_CHILD_ATTENDANCE");
        context.master = platform::openDatabase(context.masterConnectionString, QStringLiteral("master"),
                                                platform::OpenMode::MustExist, platform::DatabaseRole::Master);
        context.attendance = platform::openDatabase(context.attendanceConnectionString, QStringLiteral("attendance"));
        // Inside the try, so a failure to load period times also ends the child with 2.
        common::LoadPeriodTimes(context);
    } catch (const platform::Failure& failure) {
        std::printf("failed to open: %s\n", qPrintable(failure.message()));
        return 2;
    }
    platform::setProgramFolder(qEnvironmentVariable("VELMORA_CHILD_PROGRAM_FOLDER"));
    platform::Clock::set(QDateTime::fromString(qEnvironmentVariable("VELMORA_CHILD_TODAY"), Qt::ISODate));
    std::printf("ready\n");
    // Flushed because the parent blocks until it reads this line through the pipe.
    std::fflush(stdout);
    char line[64];
    // Only the arrival of a line matters, not its text. A closed stdin ends the child with 3
    // before any job runs.
    if (!std::fgets(line, sizeof line, stdin))
        return 3;
    int failures = 0;
    // SkipEmptyParts makes an empty job list run nothing and exit 0.
    for (const QString& work : qEnvironmentVariable("VELMORA_CHILD_JOBS").split(u'\n', Qt::SkipEmptyParts)) {
        const QString reason = run(context, work);
        if (!reason.isEmpty()) {
            ++failures;
            std::printf("failed %s: %s\n", qPrintable(work), qPrintable(reason));
        }
    }
    std::fflush(stdout);
    // 0 when every job finished, 1 otherwise; 2 and 3 are returned above.
    return failures == 0 ? 0 : 1;
}

// Constructed at load time, this names runChild under the same key startChild uses.
const TestChildRegistration kChild("units-of-work", runChild);

} // namespace

QString authenticate(const QString& date, int period, const QString& subject)
{
    return job({QStringLiteral("authenticate"), date, QString::number(period), subject});
}

QString correct(const QString& date, int period, const QString& subject, const QString& card, int code)
{
    return job({QStringLiteral("correct"), date, QString::number(period), subject, card, QString::number(code)});
}

QString chosenImport(const QString& path, const QString& subject, int period)
{
    return job({QStringLiteral("chosen"), path, subject, QString::number(period)});
}

QString readerIntake(const QString& folder) { return job({QStringLiteral("reader"), folder}); }

QString masterReset() { return QStringLiteral("masterreset"); }

QString rebuild(const QDate& windowEnd) { return job({QStringLiteral("rebuild"), windowEnd.toString(Qt::ISODate)}); }

QString run(common::AppContext& context, const QString& work)
{
    // Remembered so the caller's dialogs are back in place whether the unit finishes or throws a
    // Failure.
    platform::DialogSeam& before = platform::dialogs();
    YesDialogs dialogs;
    platform::installDialogs(&dialogs);
    bool finished = false;
    try {
        finished = runFields(context, work.split(kSeparator));
    } catch (const platform::Failure& failure) {
        dialogs.messages << failure.message();
    }
    platform::installDialogs(&before);
    // Example: two messages "a" and "b" give "did not finish a/b"; the last message ends the text.
    return finished ? QString() : QStringLiteral("did not finish ") + dialogs.messages.join(u'/');
}

void startChild(QProcess& child, const common::AppContext& context, const QDateTime& today, const QStringList& work,
                const QString& hooks)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("VELMORA_CHILD_MASTER"), context.masterConnectionString);
    env.insert(QStringLiteral("VELMORA_CHILD_ATTENDANCE"), context.attendanceConnectionString);
    env.insert(QStringLiteral("VELMORA_CHILD_PROGRAM_FOLDER"), platform::programFolder());
    env.insert(QStringLiteral("VELMORA_CHILD_TODAY"), today.toString(Qt::ISODate));
    // Joined with '\n' to match the child's split of VELMORA_CHILD_JOBS.
    env.insert(QStringLiteral("VELMORA_CHILD_JOBS"), work.join(u'\n'));
    env.insert(QStringLiteral("VELMORA_TEST_HOOK"), hooks);
    startTestChild(child, "units-of-work", env);
}

} // namespace jobs
