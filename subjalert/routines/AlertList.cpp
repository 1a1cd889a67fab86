#include "AlertList.h"
#include "common/CsvFields.h"
#include "common/Judgement.h"
#include "common/StudentNames.h"
#include "platform/Database.h"
#include "platform/TextFile.h"
#include "common/schema/Names.h"

namespace subjalert {

using recordcard::countText;
using recordcard::numberOrZero;

QStringList AlertRow::values() const
{
    return {studentNo,
            studentName,
            subject,
            subjectName,
            countText(tally.planned),
            countText(tally.minimum),
            countText(tally.attended),
            countText(tally.missed()),
            countText(tally.stillToHold()),
            countText(tally.margin())};
}

std::vector<AlertRow> BuildAlertList(const common::AppContext& context)
{
    struct Subject {
        QString code;
        QString name;
        double planned;
        double minimum;
    };
    std::vector<Subject> subjects;
    {
        QSqlQuery query = platform::runSql(
            context.master,
            QStringLiteral("SELECT KMNO, KMNA, KMtani, KMsaitei FROM Subjlist WHERE KMsaitei > 0 ORDER BY KMNO"));
        while (query.next())
            subjects.push_back({platform::fieldText(query, common::col::KMNO),
                                platform::fieldText(query, common::col::KMNA),
                                numberOrZero(platform::field(query, common::col::KMtani)),
                                numberOrZero(platform::field(query, common::col::KMsaitei))});
    }

    std::vector<AlertRow> rows;
    common::StudentNames names(context.master);
    QSqlQuery tallies = platform::prepareSql(
        context.attendance,
        QStringLiteral("SELECT Gno, jcnt, scnt FROM 科目別出欠状況データ WHERE kbn = 1 AND kamoku = ? ORDER BY Gno"));
    QSqlQuery registered = platform::prepareSql(
        context.attendance, QStringLiteral("SELECT 1 FROM 履修データ WHERE Gno = ? AND Kamoku = ?"));
    for (const Subject& subject : subjects) {
        platform::execPrepared(tallies, {subject.code});
        std::vector<AlertRow> candidates;
        while (tallies.next()) {
            AlertRow row;
            row.studentNo = platform::fieldText(tallies, common::col::Gno);
            row.subject = subject.code;
            row.subjectName = subject.name;
            row.tally.planned = subject.planned;
            row.tally.minimum = subject.minimum;
            row.tally.held = numberOrZero(platform::field(tallies, common::col::jcnt));
            row.tally.attended = numberOrZero(platform::field(tallies, common::col::scnt));
            if (row.tally.atRisk())
                candidates.push_back(std::move(row));
        }
        tallies.finish();
        for (AlertRow& row : candidates) {
            // A tally left over from a former registration is not an alert.
            platform::execPrepared(registered, {row.studentNo, row.subject});
            const bool isRegistered = registered.next();
            registered.finish();
            if (!isRegistered)
                continue;
            row.studentName = names.nameOf(row.studentNo);
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

int WriteAlertCsv(const QString& path, const std::vector<AlertRow>& rows)
{
    QStringList lines{common::csvLine(kAlertCsvHeadings, true)};
    for (const AlertRow& row : rows)
        if (!common::isTeacherCard(row.studentNo))
            lines << common::csvLine(row.values(), true);
    platform::writeTextFile(path, lines, platform::TextEncoding::Cp932);
    return static_cast<int>(lines.size()) - 1;
}

} // namespace subjalert
