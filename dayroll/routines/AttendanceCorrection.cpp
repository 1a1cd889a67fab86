#include "AttendanceCorrection.h"
#include "CardTraces.h"
#include "common/AuthenticatedTouch.h"
#include "common/Judgement.h"
#include "common/StudentNames.h"
#include "common/stats/AttendanceStatus.h"
#include "common/stats/DayRecount.h"
#include "platform/Database.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace dayroll {

namespace {

const QString kKeyWhere = QStringLiteral("Sgno = ? AND Sdate = ? AND Sjigen = ? AND Skamoku = ?");

QVariantList keyOf(const LessonKey& lesson, const QString& cardNo)
{
    return {cardNo, lesson.date, lesson.period, lesson.subject};
}

} // namespace

StudentLookup LookupStudent(const QSqlDatabase& master, const QString& cardNo)
{
    StudentLookup lookup;
    if (const std::optional<QString> name = common::findStudentName(master, cardNo)) {
        lookup.result = StudentLookupResult::Found;
        lookup.name = *name;
    }
    return lookup;
}

std::optional<int> CorrectFromTimes(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo,
                                    const common::CorrectionTimes& times)
{
    platform::DeferredMessages told; // the statistics update's messages, once the unit of work has ended
    platform::SqlTransaction work(context.attendance);
    std::optional<int> judgement = common::RecordAuthenticatedTouch(
        context, cardNo, lesson.date, times.entry, common::TouchMode::EntryTime, lesson.period, lesson.subject);
    // Without an exit time there is nothing to record: a midnight "exit" would otherwise become the entry
    // time of a lesson outside every period.
    if (times.exit)
        judgement = common::RecordAuthenticatedTouch(context, cardNo, lesson.date, *times.exit,
                                                     common::TouchMode::ExitTime, lesson.period, lesson.subject);
    if (judgement && !common::isTeacherCard(cardNo)) {
        QVariant code = *judgement;
        told.add(common::UpdateAttendanceStatus(context.attendance, common::StatusUpdateMode::ApplyJudgement, cardNo,
                                                lesson.subject, lesson.date, lesson.period, code));
        // A later lesson of the subject that day keeps the day's cell.
        common::ResetSubjectDay(context.attendance, lesson.subject, lesson.date);
    }
    work.commit();
    return judgement;
}

QStringList JudgementPickerItems()
{
    QStringList items;
    for (int code = 0; code <= 4; ++code)
        items << common::judgementPickerLabel(code);
    return items;
}

QString PickerTextForJudgement(const QString& judgementText)
{
    if (judgementText.isEmpty() || judgementText == QStringLiteral("出席"))
        return common::judgementPickerLabel(1);
    for (int code : {0, 2, 3, 4})
        if (judgementText == common::judgementText(code))
            return common::judgementPickerLabel(code);
    return judgementText;
}

std::optional<PickedJudgement> ReadPickerText(const QString& pickerText)
{
    const QString text = pickerText.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    const int dash = text.indexOf(QLatin1Char('-'));
    const auto code = platform::values::toWholeNumber(dash < 0 ? text : text.left(dash));
    if (!code || *code < 0 || *code > 4)
        return std::nullopt;
    PickedJudgement picked;
    picked.code = *code;
    picked.text = *code == 1 || dash < 0 ? QStringLiteral("") : text.mid(dash + 1);
    return picked;
}

namespace {

// The picked judgement into the card's row, or into a new row without times when addMissing; applied,
// the subject recounted. False when the card has no row and none is to be added.
bool storeByHand(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo,
                 const PickedJudgement& judgement, bool addMissing)
{
    platform::DeferredMessages told; // the statistics update's messages, once the unit of work has ended
    platform::SqlTransaction work(context.attendance);
    QSqlQuery updated = platform::runSql(
        context.attendance, QStringLiteral("UPDATE 出席認証データ SET Shantei = ?, ShanteiN = ? WHERE ") + kKeyWhere,
        QVariantList{judgement.code, judgement.text} + keyOf(lesson, cardNo));
    if (updated.numRowsAffected() <= 0) {
        if (!addMissing)
            return false;
        // Like the rows of a lesson entered by hand: empty times.
        platform::runSql(context.attendance,
                         QStringLiteral("INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, "
                                        "ShanteiN) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         keyOf(lesson, cardNo) + QVariantList{QStringLiteral(""), QStringLiteral(""), judgement.code,
                                                              judgement.text});
    }
    if (!common::isTeacherCard(cardNo)) {
        QVariant code = judgement.code;
        told.add(common::UpdateAttendanceStatus(context.attendance, common::StatusUpdateMode::ApplyJudgement, cardNo,
                                                lesson.subject, lesson.date, lesson.period, code));
    }
    told.add(common::UpdateSubjectCounts(context.attendance, lesson.subject, lesson.date, lesson.period));
    common::ResetSubjectDay(context.attendance, lesson.subject, lesson.date);
    work.commit();
    return true;
}

} // namespace

bool CorrectByHand(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo,
                   const PickedJudgement& judgement)
{
    return storeByHand(context, lesson, cardNo, judgement, false);
}

void AddByHand(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo,
               const PickedJudgement& judgement)
{
    storeByHand(context, lesson, cardNo, judgement, true);
}

bool DeleteAttendanceRow(const common::AppContext& context, const LessonKey& lesson, const QString& cardNo)
{
    platform::DeferredMessages told; // the statistics update's messages, once the unit of work has ended
    platform::SqlTransaction work(context.attendance);
    QVariant judgement;
    {
        QSqlQuery row = platform::runSql(
            context.attendance, QStringLiteral("SELECT Shantei FROM 出席認証データ WHERE ") + kKeyWhere,
            keyOf(lesson, cardNo));
        if (!row.next())
            return false;
        judgement = platform::field(row, common::col::Shantei);
    }
    // The judgement withdrawn is the one the row holds, read within this unit of work.
    if (!common::isTeacherCard(cardNo))
        told.add(common::UpdateAttendanceStatus(context.attendance, common::StatusUpdateMode::WithdrawJudgement, cardNo,
                                                lesson.subject, lesson.date, lesson.period, judgement));
    platform::runSql(context.attendance, QStringLiteral("DELETE FROM 出席認証データ WHERE ") + kKeyWhere,
                     keyOf(lesson, cardNo));
    // Withdrawing counts the lesson as an absence; the day's cell is what the subject's other lessons of
    // the day give, an absence only for a registered student.
    common::ResetSubjectDay(context.attendance, lesson.subject, lesson.date, {cardNo});
    if (!common::isTeacherCard(cardNo))
        ForgetRowsLeftEmpty(context.attendance, lesson, {cardNo});
    work.commit();
    return true;
}

} // namespace dayroll
