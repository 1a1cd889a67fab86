/*
 * Builds the list of lessons waiting for authentication: one grouped query over the raw touch
 * table gives each lesson's date, period, subject and row count, then one prepared query on the
 * master database names each subject. Stno is grouped on but not kept, so two entries may share
 * date, period and subject.
 */
#include "LessonList.h"
#include "platform/Database.h"
#include "common/schema/Names.h"

namespace rollgate {

std::vector<ImportedLesson> LoadImportedLessons(const common::AppContext& context)
{
    std::vector<ImportedLesson> lessons;
    // The explicit order keeps the grouping order on engines that group by hashing.
    QSqlQuery query = platform::runSql(
        context.attendance,
        QStringLiteral("SELECT Sdate, Sjigen, Stno, Skamoku, COUNT(1) AS cnt FROM 出席データ"
                       " GROUP BY Sdate, Sjigen, Stno, Skamoku ORDER BY Sdate, Sjigen, Stno, Skamoku"));
    while (query.next()) {
        ImportedLesson lesson;
        lesson.date = platform::fieldText(query, common::col::Sdate);
        lesson.period = platform::fieldText(query, common::col::Sjigen);
        lesson.subject = platform::fieldText(query, common::col::Skamoku);
        lesson.count = platform::field(query, QStringLiteral("cnt")).toInt();
        lessons.push_back(std::move(lesson));
    }
    QSqlQuery name = platform::prepareSql(context.master, QStringLiteral("SELECT KMNA FROM Subjlist WHERE KMNO = ?"));
    // The one prepared statement is run once per lesson; finish() frees its result before the next
    // run.
    for (ImportedLesson& lesson : lessons) {
        platform::execPrepared(name, {lesson.subject});
        // A subject missing from Subjlist gets kMissingSubjectName rather than an empty name.
        lesson.subjectName = name.next() ? platform::fieldText(name, common::col::KMNA) : kMissingSubjectName;
        name.finish();
    }
    return lessons;
}

} // namespace rollgate
