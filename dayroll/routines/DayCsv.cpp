/*
 * Builds and writes the day CSV of one subject on one date. DayCsvLines reads the subject's
 * authenticated rows for that date and puts the heading line first. It looks up the subject name
 * once, from the first row read, and each student's name per row. WriteDayCsv writes the finished
 * list to the file only after every line has been built.
 */
#include "DayCsv.h"
#include "DayReview.h"
#include "common/CsvFields.h"
#include "common/Judgement.h"
#include "common/StudentNames.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/TextFile.h"
#include "platform/Values.h"
#include "common/schema/Names.h"

namespace dayroll {

namespace {

// 24/04/01 becomes 2024/4/1.
QString csvDate(const QString& stored)
{
    // A stored text that parseDate cannot read goes into the file unchanged.
    const auto date = platform::values::parseDate(stored);
    return date ? date->toString(QStringLiteral("yyyy/M/d")) : stored;
}

} // namespace

QStringList DayCsvLines(const common::AppContext& context, const QString& subject, const QString& date,
                        const QString& order)
{
    QStringList lines{common::csvLine({QStringLiteral("日付"), QStringLiteral("時限"), QStringLiteral("科目"),
                                       QStringLiteral("科目名"), QStringLiteral("学籍番号"), QStringLiteral("氏名"),
                                       QStringLiteral("判定"), QStringLiteral("判定内容"), QStringLiteral("出席時間"),
                                       QStringLiteral("退席時間")},
                                      true)};
    // Only one of two fixed ORDER BY texts is spliced in, so the order argument never reaches the
    // SQL itself. The entry-time order puts rows without Stime first, then sorts by Stime and
    // breaks ties by card number.
    QSqlQuery rows = platform::runSql(
        context.attendance,
        QStringLiteral("SELECT Sgno, Sdate, Sjigen, Skamoku, Stime, Etime, Shantei, ShanteiN FROM 出席認証データ "
                       "WHERE Sdate = ? AND Skamoku = ? ORDER BY %1")
            .arg(order == QStringLiteral("1") ? QStringLiteral("Sgno")
                                              : QStringLiteral("CASE WHEN Stime IS NULL THEN 0 ELSE 1 END, Stime, Sgno")),
        {date, subject});
    // The subject name is read once, on the first row, and that happens before the teacher check,
    // so a teacher row read first still sets it. With no rows, or no Subjlist match, it stays
    // kUnknownSubjectName.
    bool first = true;
    QString subjectName = kUnknownSubjectName;
    while (rows.next()) {
        const QString cardNo = platform::fieldText(rows, common::col::Sgno);
        if (first) {
            first = false;
            QSqlQuery name = platform::runSql(context.master, QStringLiteral("SELECT KMNA FROM Subjlist WHERE KMNO = ?"),
                                              {platform::fieldText(rows, common::col::Skamoku)});
            if (name.next())
                subjectName = platform::fieldText(name, common::col::KMNA);
        }
        if (common::isTeacherCard(cardNo))
            continue;
        const QVariant code = platform::field(rows, common::col::Shantei);
        // A missing judgement code abandons the whole list, so WriteDayCsv never calls
        // writeTextFile for that day.
        if (code.isNull())
            throw platform::Failure(QStringLiteral("判定がありません（%1）").arg(cardNo));
        // A card unknown to findStudentName is written with kMissingStudentName instead of being
        // skipped.
        const QString studentName = common::findStudentName(context.master, cardNo).value_or(common::kMissingStudentName);
        lines << common::csvLine({csvDate(platform::fieldText(rows, common::col::Sdate)),
                                  platform::fieldText(rows, common::col::Sjigen),
                                  platform::fieldText(rows, common::col::Skamoku), subjectName, cardNo,
                                  studentName, code.toString(), platform::fieldText(rows, common::col::ShanteiN),
                                  platform::fieldText(rows, common::col::Stime),
                                  platform::fieldText(rows, common::col::Etime)},
                                 true);
    }
    return lines;
}

void WriteDayCsv(const common::AppContext& context, const QString& subject, const QString& date,
                 const QString& order, const QString& path)
{
    platform::writeTextFile(path, DayCsvLines(context, subject, date, order), platform::TextEncoding::Cp932);
}

} // namespace dayroll
