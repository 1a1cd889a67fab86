#include "LessonAuthentication.h"
#include "LessonAuthenticationByRow.h"
#include "LessonAuthenticationSetWise.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"
#include "common/schema/Names.h"
#include <algorithm>
#include <atomic>
#include <vector>

namespace rollgate {
namespace {

using platform::fieldText;
using platform::runSql;

const QString kTitle = QStringLiteral("出席認証");

std::atomic<int> g_lessonsRowByRow{0};

enum class Commits { None, MasterOnly, Both };

// A count asked before every lesson, through the engine's own client (on a server one round trip, not
// Qt's three).
qint64 countOf(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    platform::NativeQuery query(db, sql, values);
    return query.next() ? query.wholeNumber(0).value_or(0) : 0;
}

// Steps that write; any Failure thrown here leaves the transactions to their guards.
AuthenticationOutcome writeLesson(common::AppContext& context, const LessonKey& source, const LessonKey& target,
                                  bool registerAll, bool proceed, AuthenticationProgress& progress, Commits& commits,
                                  AuthenticationWay way, QStringList& notices)
{
    // The master first, as every unit of work on both databases begins.
    platform::SqlTransaction masterWork(context.master);
    platform::SqlTransaction attendanceWork(context.attendance);

    // Both ways read the lesson's raw rows the same way, in the same order.
    const auto readRawRows = [&] {
        return common::readLessonRows(context.attendance, QStringLiteral("出席データ"), source);
    };
    const auto rowByRow = [&] {
        const auto rows = readRawRows();
        byrow::addCards(context.master, context.attendance, rows, target.subject, registerAll);
        progress.show(3);
        if (proceed)
            byrow::storeLesson(context.attendance, rows, source, target, progress, notices);
    };

    if (way == AuthenticationWay::RowByRow) {
        rowByRow();
    } else {
        const auto rows = readRawRows();
        if (std::any_of(rows.begin(), rows.end(), [](const authrows::RawRow& row) { return row.cardNo.isNull(); })) {
            // A raw row without a card number is bound as it comes, Null, by the row-by-row way.
            ++g_lessonsRowByRow;
            rowByRow();
        } else {
            const QStringList registered =
                setwise::addCards(context.master, context.attendance, rows, target.subject, registerAll);
            progress.show(3);
            if (proceed
                && !setwise::storeLesson(context.attendance, rows, registered, source, target, progress, notices)) {
                ++g_lessonsRowByRow;
                byrow::storeLesson(context.attendance, readRawRows(), source, target, progress, notices);
            }
        }
    }

    // The student master first: should the attendance commit fail after it, the added cards are all that
    // remains, which is harmless and is what a declined run leaves as well.
    masterWork.commit();
    commits = Commits::MasterOnly;
    attendanceWork.commit();
    commits = Commits::Both;
    return proceed ? AuthenticationOutcome::Completed : AuthenticationOutcome::Declined;
}

} // namespace

int lessonsAuthenticatedRowByRow() { return g_lessonsRowByRow; }

AuthenticationOutcome AuthenticateLesson(common::AppContext& context, const LessonKey& source,
                                         const LessonKey& target, AuthenticationProgress& progress,
                                         AuthenticationWay way)
{
    progress.begin();
    Commits commits = Commits::None;
    // The statistics update's messages, told once the unit of work has ended, before how it ended.
    QStringList notices;
    platform::DeferredMessages told;
    try {
        const QString subject = target.subject.trimmed();
        if (subject.isEmpty() || subject == QStringLiteral("0")) {
            platform::showMessage(QStringLiteral("科目を先に入力してください "), kTitle);
            return AuthenticationOutcome::SubjectMissing;
        }
        const qint64 listed =
            countOf(context.master, QStringLiteral("SELECT COUNT(*) FROM Subjlist WHERE KMNO = ?"), {target.subject});
        if (listed == 0) {
            platform::showMessage(QStringLiteral("科目を先に入力してください "), kTitle);
            return AuthenticationOutcome::SubjectUnknown;
        }

        bool registerAll = false;
        {
            auto settings = runSql(context.master, QStringLiteral("SELECT * FROM 期"));
            if (!settings.next()) {
                platform::showMessage(QStringLiteral("初期設定ファイルがありません"), kTitle);
                return AuthenticationOutcome::NoSettings;
            }
            registerAll = platform::values::toNumber(fieldText(settings, common::col::risyu)) == 1.0;
        }

        // Asked before anything is written, so that no transaction stays open while the question waits;
        // the registrations and cards are added whatever the answer, as they would be anyway.
        const qint64 existing = countOf(context.attendance,
                                        QStringLiteral("SELECT COUNT(*) FROM 出席認証データ "
                                                       "WHERE Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                                        {target.date, target.period, target.subject});
        bool proceed = true;
        if (existing > 0)
            proceed = platform::dialogs().askYesNoCancel(
                          QStringLiteral("認証データがあります。日付・時限・科目を確認してください。"), kTitle,
                          platform::DefaultButton::No) ==
                      platform::Answer::Yes;

        const AuthenticationOutcome outcome =
            writeLesson(context, source, target, registerAll, proceed, progress, commits, way, notices);
        told.add(notices);
        told.show();
        if (outcome == AuthenticationOutcome::Completed) {
            progress.reset();
            platform::showMessage(QStringLiteral("認証完了"), kTitle);
        }
        return outcome;
    } catch (const std::exception& error) {
        const QString detail = dynamic_cast<const platform::Failure*>(&error)
                                   ? static_cast<const platform::Failure&>(error).message()
                                   : QString::fromLocal8Bit(error.what());
        const QString what = commits == Commits::MasterOnly
                                 ? QStringLiteral("認証できませんでした。学生マスターに追加したカード番号のほかは、"
                                                  "認証前のままです。")
                                 : QStringLiteral("認証できませんでした。データは認証前のままです。");
        told.add(notices);
        told.show();
        platform::showMessage(what + QLatin1Char('\n') + detail, kTitle);
        return AuthenticationOutcome::Failed;
    }
}

} // namespace rollgate
