/*
 * Carries out the correction dialog's changes to raw rows of 出席データ, keyed by card, date, period
 * and subject. Times go through common::RecordTouch inside one transaction. A judgement without
 * times is written directly, by a count followed by an insert or an update, and a row can also be
 * deleted outright. The picker helpers map between the judgement codes 0 to 4, their picker labels
 * and the judgement texts shown in the grid.
 */
#include "TouchCorrection.h"
#include "common/ProgramLog.h"
#include "common/Judgement.h"
#include "common/StudentLookup.h"
#include "common/TouchRecording.h"
#include "platform/Database.h"
#include "platform/Failure.h"

namespace rollgate {

StudentLookup LookupStudentName(const QSqlDatabase& master, const QString& cardNo)
{
    StudentLookup lookup;
    // Any platform::Failure is logged and turned into Failed, so the caller sees no exception.
    try {
        const std::optional<common::StudentRecord> student = common::lookupStudent(master, cardNo);
        if (!student) {
            lookup.result = StudentLookupResult::NotRegistered;
            return lookup;
        }
        // An existing row with an empty name counts as Failed, not NotRegistered.
        if (student->name.isEmpty()) {
            lookup.result = StudentLookupResult::Failed;
            return lookup;
        }
        lookup.result = StudentLookupResult::Found;
        lookup.name = student->name;
    } catch (const platform::Failure& failure) {
        common::logFailure(failure.message());
        lookup.result = StudentLookupResult::Failed;
    }
    return lookup;
}

void RecordCorrection(common::AppContext& context, const QString& cardNo, const common::LessonKey& lesson,
                      const CorrectionTimes& times)
{
    // Both RecordTouch calls share this transaction, and commit is reached only when both have
    // returned.
    platform::SqlTransaction work(context.attendance);
    common::RecordTouch(context, cardNo, lesson.date, times.entry, common::TouchMode::EntryTime, lesson.period,
                        lesson.subject);
    // The exit is recorded only when the dialog gave one.
    if (times.exit)
        common::RecordTouch(context, cardNo, lesson.date, *times.exit, common::TouchMode::ExitTime, lesson.period,
                            lesson.subject);
    work.commit();
}

void RecordJudgementWithoutTimes(common::AppContext& context, const QString& cardNo, const common::LessonKey& lesson,
                                 int judgementCode)
{
    // The same four values serve the count; the update takes them again, after the judgement.
    const QVariantList key{cardNo, lesson.date, lesson.period, lesson.subject};
    platform::SqlTransaction work(context.attendance);
    // Counted in the same transaction as the write that follows it. 0 rows means an insert with
    // empty times; any other count updates the judgement of every matching row and leaves their
    // times alone.
    const int rows = platform::scalarSql(context.attendance,
                                         QStringLiteral("SELECT COUNT(*) FROM 出席データ "
                                                        "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                                         key)
                         .toInt();
    const QString text = common::judgementText(judgementCode);
    if (rows == 0)
        platform::runSql(context.attendance,
                         QStringLiteral("INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                        "ShanteiN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {cardNo, lesson.date, lesson.period, lesson.subject, QString(""), QString(""), judgementCode,
                          text});
    else
        platform::runSql(context.attendance,
                         QStringLiteral("UPDATE 出席データ SET Shantei = ?, ShanteiN = ? "
                                        "WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                         {judgementCode, text, cardNo, lesson.date, lesson.period, lesson.subject});
    // The shared context's period follows the corrected lesson.
    context.currentPeriod = lesson.period;
    work.commit();
}

void DeleteTouchRow(common::AppContext& context, const QString& cardNo, const common::LessonKey& lesson)
{
    // Runs in no transaction of its own and deletes every row that has this key.
    platform::runSql(context.attendance,
                     QStringLiteral("DELETE FROM 出席データ WHERE Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?"),
                     {cardNo, lesson.date, lesson.period, lesson.subject});
}

QStringList JudgementPickerItems()
{
    QStringList items;
    // Each item's index equals its code, because the codes 0 to 4 are added in order.
    for (int code = 0; code <= 4; ++code)
        items << common::judgementPickerLabel(code);
    return items;
}

std::optional<int> JudgementCodeOfPickerText(const QString& text)
{
    // The text is trimmed before the lookup, and the index found is the code: the label of code 2
    // gives 2.
    const int index = JudgementPickerItems().indexOf(text.trimmed());
    if (index < 0)
        return std::nullopt;
    return index;
}

QString PickerItemForJudgementText(const QString& judgementText)
{
    const QString text = judgementText.trimmed();
    // An empty judgement text maps to the present item, the same as 出席.
    if (text.isEmpty() || text == QStringLiteral("出席"))
        return common::judgementPickerLabel(1);
    if (text == QStringLiteral("欠席"))
        return common::judgementPickerLabel(0);
    if (text == QStringLiteral("遅刻"))
        return common::judgementPickerLabel(2);
    if (text == QStringLiteral("早退"))
        return common::judgementPickerLabel(3);
    if (text == QStringLiteral("遅刻,早退"))
        return common::judgementPickerLabel(4);
    // Any other text gives an empty string.
    return {};
}

} // namespace rollgate
