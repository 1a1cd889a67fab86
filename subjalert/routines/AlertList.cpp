#include "AlertList.h"
#include "common/CsvFields.h"
#include "common/Judgement.h"
#include "common/StudentNames.h"
#include "platform/Database.h"
#include "platform/TextFile.h"
#include "common/schema/Names.h"
#include <QHash>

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

namespace {

struct AlertSubject {
    QString code;
    QString name;
    double planned;
    double minimum;
};

// Every subject with a minimum, by code.
std::vector<AlertSubject> loadAlertSubjects(const QSqlDatabase& master)
{
    std::vector<AlertSubject> subjects;
    QSqlQuery query = platform::runSql(
        master, QStringLiteral("SELECT KMNO, KMNA, KMtani, KMsaitei FROM Subjlist WHERE KMsaitei > 0 ORDER BY KMNO"));
    while (query.next())
        subjects.push_back({platform::fieldText(query, common::col::KMNO),
                            platform::fieldText(query, common::col::KMNA),
                            numberOrZero(platform::field(query, common::col::KMtani)),
                            numberOrZero(platform::field(query, common::col::KMsaitei))});
    return subjects;
}

// One statement for every subject: the registered students' tallies whose margin may be below the alert
// line, by number. The subjects live in the other database, so each comes with its own bound on
// attended − held, one lesson above the exact line so that no rounding drops a row; the exact test is
// the caller's.
QSqlQuery selectAlertTallies(const QSqlDatabase& attendance, const std::vector<AlertSubject>& subjects)
{
    const QString real = platform::columnTypeName(platform::ColumnType::Real, platform::engineOf(attendance));
    QStringList limits;
    QVariantList values;
    for (const AlertSubject& subject : subjects) {
        limits << QStringLiteral("(CAST(? AS TEXT), CAST(? AS %1))").arg(real);
        values << subject.code << recordcard::kMarginAlertBelow - subject.planned + subject.minimum + 1;
    }
    return platform::runSql(
        attendance,
        QStringLiteral("WITH limits (code, bound) AS (VALUES %1)"
                       " SELECT t.kamoku, t.Gno, t.jcnt, t.scnt FROM limits l"
                       " JOIN 科目別出欠状況データ t ON t.kamoku = l.code AND t.kbn = 1"
                       " WHERE COALESCE(t.scnt, 0) - COALESCE(t.jcnt, 0) < l.bound"
                       // A tally left over from a former registration is not an alert.
                       " AND EXISTS (SELECT 1 FROM 履修データ r WHERE r.Gno = t.Gno AND r.Kamoku = t.kamoku)"
                       " ORDER BY t.Gno")
            .arg(limits.join(QStringLiteral(", "))),
        values);
}

} // namespace

std::vector<AlertRow> BuildAlertList(const common::AppContext& context)
{
    const std::vector<AlertSubject> subjects = loadAlertSubjects(context.master);
    if (subjects.empty())
        return {};
    QHash<QString, size_t> subjectIndex;
    for (size_t i = 0; i < subjects.size(); ++i)
        subjectIndex.insert(subjects[i].code, i);

    // Rows come by number; each subject's rows are gathered in its place in the subject order.
    std::vector<std::vector<AlertRow>> bySubject(subjects.size());
    QSqlQuery tallies = selectAlertTallies(context.attendance, subjects);
    while (tallies.next()) {
        const auto found = subjectIndex.constFind(platform::fieldText(tallies, common::col::kamoku));
        if (found == subjectIndex.constEnd())
            continue;
        const AlertSubject& subject = subjects[*found];
        AlertRow row;
        row.studentNo = platform::fieldText(tallies, common::col::Gno);
        row.subject = subject.code;
        row.subjectName = subject.name;
        row.tally.planned = subject.planned;
        row.tally.minimum = subject.minimum;
        row.tally.held = numberOrZero(platform::field(tallies, common::col::jcnt));
        row.tally.attended = numberOrZero(platform::field(tallies, common::col::scnt));
        if (row.tally.atRisk())
            bySubject[*found].push_back(std::move(row));
    }

    std::vector<AlertRow> rows;
    common::StudentNames names(context.master);
    for (std::vector<AlertRow>& subjectRows : bySubject)
        for (AlertRow& row : subjectRows) {
            row.studentName = names.nameOf(row.studentNo);
            rows.push_back(std::move(row));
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
