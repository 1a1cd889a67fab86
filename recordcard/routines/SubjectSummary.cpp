/*
 * Builds a student's subject summary from the 履修データ registrations, the Subjlist subject data and
 * the per-subject tallies. The registration codes are read into a list first; each code then runs
 * two statements that are prepared once and reused.
 */
#include "SubjectSummary.h"
#include "platform/Database.h"
#include "common/schema/Names.h"

namespace recordcard {

SubjectSummary LoadSubjectSummary(const common::AppContext& context, const QString& studentNo)
{
    QStringList codes;
    {
        // The registration query lives only in this block, so its result is released before the
        // per-code statements run.
        QSqlQuery registrations = platform::runSql(
            context.attendance, QStringLiteral("SELECT Kamoku FROM 履修データ WHERE Gno = ?"), {studentNo});
        while (registrations.next())
            codes << platform::fieldText(registrations, common::col::Kamoku);
    }

    SubjectSummary summary;
    QSqlQuery subject = platform::prepareSql(
        context.master, QStringLiteral("SELECT KMNA, KMtani, KMsaitei FROM Subjlist WHERE KMNO = ?"));
    QSqlQuery tally = platform::prepareSql(
        context.attendance,
        QStringLiteral("SELECT jcnt, scnt FROM 科目別出欠状況データ WHERE kbn = 1 AND kamoku = ? AND Gno = ?"));
    for (const QString& code : codes) {
        platform::execPrepared(subject, {code});
        if (!subject.next())
            continue; // a code missing from Subjlist takes no row at all
        // Counted before the tally check, so rowCount exceeds lines.size() by the subjects without
        // a tally; three codes, one unknown to Subjlist and one with no tally, give rowCount 2 and
        // one line.
        ++summary.rowCount;
        SummaryLine line;
        line.subjectName = platform::fieldText(subject, common::col::KMNA);
        line.tally.planned = numberOrZero(platform::field(subject, common::col::KMtani));
        line.tally.minimum = numberOrZero(platform::field(subject, common::col::KMsaitei));
        subject.finish();

        platform::execPrepared(tally, {code, studentNo});
        if (!tally.next())
            continue; // no lesson authenticated yet
        line.tally.held = numberOrZero(platform::field(tally, common::col::jcnt));
        line.tally.attended = numberOrZero(platform::field(tally, common::col::scnt));
        tally.finish();
        summary.lines.push_back(std::move(line));
    }
    return summary;
}

} // namespace recordcard
