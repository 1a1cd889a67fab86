#pragma once
#include "common/AppContext.h"
#include <QProcess>
#include <QString>
#include <QStringList>

// Units of work of several programs, written as text so that a test can hand a list of them to a child
// process (another staff PC) or run them itself, one after the other, for the result to compare with.
namespace jobs {

// rollgate's authentication of a lesson, its raw rows into the same lesson.
QString authenticate(const QString& date, int period, const QString& subject);
// dayroll's correction by the judgement picker of a card's authenticated row.
QString correct(const QString& date, int period, const QString& subject, const QString& card, int code);
// rollgate's import of a chosen reader file under a subject and a period.
QString chosenImport(const QString& path, const QString& subject, int period);
// rollgate's reader intake of every touch file below a terminals' folder.
QString readerIntake(const QString& folder);
// 初期設定's master reset, answered yes.
QString masterReset();
// statsweep's rebuild of the statistics, the windows ending on the day given.
QString rebuild(const QDate& windowEnd);

// Runs one unit of work on the context; the reason it did not finish, or an empty text when it did.
// Questions are answered by the dialogs installed.
QString run(common::AppContext& context, const QString& job);

// Starts a child that opens the test's databases, sets the clock to today, says "ready", waits for a line
// and then runs the jobs in order. It ends with 0 when every job finished; each that did not is printed as
// "failed <job>: <reason>". Questions are answered yes; VELMORA_TEST_HOOK is handed to the child as hooks.
void startChild(QProcess& child, const common::AppContext& context, const QDateTime& today, const QStringList& work,
                const QString& hooks = {});

} // namespace jobs
