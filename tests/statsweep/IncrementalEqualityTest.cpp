// RebuildStatistics against the incremental update that rollgate, dayroll and handroll run lesson by lesson:
// on a school where both have the same to go on, they must leave the same statistics wherever they write
// them the same way.
#include "RebuildFixture.h"
#include "TableDump.h"
#include "common/stats/AttendanceStatus.h"
#include "platform/Values.h"

#include <map>
#include <random>

namespace stats = common::stats;

namespace incrementalequality {

const QDate kLastDay(2024, 3, 5);
// "A10" sorts above the summary codes.
const QStringList kSchoolSubjects{"K01", "K02", "A10"};

// A cell as the readers take it: Null and empty text are one "nothing"; a number stored as text is the number.
QString cellText(const QVariant& value)
{
    if (value.isNull() || value.toString().isEmpty())
        return QStringLiteral("-");
    if (const std::optional<int> number = stats::cellValue(value))
        return QString::number(*number);
    return QLatin1Char('\'') + value.toString() + QLatin1Char('\'');
}

} // namespace incrementalequality

using namespace incrementalequality;

class IncrementalEqualityTest : public RebuildTest {
protected:
    void SetUp() override
    {
        RebuildTest::SetUp();
        platform::Clock::set(QDateTime(kLastDay, QTime(18, 0)));
    }

    // Six students, each registered for some of the subjects; every subject meets on two weekdays from
    // the week before the window up to its last day, sometimes twice on one day. Every registered student has
    // a judgement 0 to 4 at every lesson of his subjects: a missing or empty judgement is where the two differ
    // by design (the rebuild counts it absent). Each lesson is authenticated and run through the incremental
    // update as the authentication runs it, in order of date and period.
    void runSchoolIncrementally(unsigned seed)
    {
        std::mt19937 random(seed);
        std::map<QString, std::vector<QString>> registered;
        for (int i = 1; i <= 6; ++i) {
            const QString student = QStringLiteral("240%1").arg(i);
            for (const QString& subject : kSchoolSubjects)
                if (random() % 100 < 60) {
                    registration(student, subject);
                    registered[subject].push_back(student);
                }
        }
        std::map<QString, std::pair<int, int>> weekdays; // two weekdays 1..7 a subject meets on
        for (const QString& subject : kSchoolSubjects) {
            const int first = 1 + static_cast<int>(random() % 5);
            weekdays[subject] = {first, 1 + (first + 1 + static_cast<int>(random() % 2)) % 5};
        }

        platform::SqlTransaction transaction(ctx.attendance);
        for (QDate date(2024, 1, 29); date <= kLastDay; date = date.addDays(1)) {
            const QString dateText = platform::values::toShortDate(date);
            for (const QString& subject : kSchoolSubjects) {
                const auto [first, second] = weekdays[subject];
                if (date.dayOfWeek() != first && date.dayOfWeek() != second)
                    continue;
                std::vector<int> periods{1 + static_cast<int>(random() % 5)};
                if (random() % 100 < 20)
                    periods.push_back(6);
                for (const int period : periods) {
                    for (const QString& student : registered[subject]) {
                        QVariant judgement = static_cast<int>(random() % 5);
                        authenticated(subject, dateText, period, student, judgement);
                        EXPECT_EQ(common::UpdateAttendanceStatus(ctx.attendance, common::StatusUpdateMode::ApplyJudgement,
                                                                 student, subject, dateText, period, judgement),
                                  QStringList());
                    }
                    EXPECT_EQ(common::UpdateSubjectCounts(ctx.attendance, subject, dateText, period), QStringList());
                }
            }
        }
        transaction.commit();
    }

    // The statistics tables as sorted lines, in the columns both write the same way. Left out: the summary
    // rows 99992 .. 99994, which the rebuild counts its own way (stats::countRebuiltCell), and renzoku of
    // every row but 99995, which only the rebuild writes there.
    QStringList comparable()
    {
        QStringList lines;
        const QString days = stats::dayColumnList();
        const auto windowStart = [](const QVariant& symd) {
            const std::optional<QDate> start = stats::windowStartDate(symd);
            return start ? start->toString(Qt::ISODate) : QStringLiteral("?");
        };
        const auto dayCells = [](const QSqlQuery& query, int first) {
            QStringList cells;
            for (int d = 0; d < stats::kStatusWindowDays; ++d)
                cells << cellText(query.value(first + d));
            return cells.join(QLatin1Char(' '));
        };
        {
            QSqlQuery rows = sql(ctx.attendance,
                                 QStringLiteral("SELECT gno, kamoku, Symd, SGsur, renzoku, %1 FROM 出欠状況データ").arg(days));
            while (rows.next()) {
                const QString kamoku = rows.value(1).toString();
                const std::optional<int> summary = stats::summaryIndexOf(kamoku);
                const bool daySummary = summary == static_cast<int>(stats::SummaryRow::DaySummary);
                if (summary && *summary > static_cast<int>(stats::SummaryRow::AttendanceCount) && !daySummary)
                    continue;
                lines << QStringLiteral("student %1 %2 from %3 rate %4 run %5: %6")
                             .arg(rows.value(0).toString(), kamoku, windowStart(rows.value(2)), cellText(rows.value(3)),
                                  daySummary ? cellText(rows.value(4)) : QStringLiteral("·"), dayCells(rows, 5));
            }
        }
        {
            QSqlQuery rows = sql(ctx.attendance,
                                 QStringLiteral("SELECT Jkamoku, Symd, SGsur, %1 FROM 出欠状況科目ファイル").arg(days));
            while (rows.next())
                lines << QStringLiteral("subject %1 from %2 rate %3: %4")
                             .arg(rows.value(0).toString(), windowStart(rows.value(1)), cellText(rows.value(2)),
                                  dayCells(rows, 3));
        }
        {
            QSqlQuery rows = sql(ctx.attendance,
                                 QStringLiteral("SELECT kamoku, kbn, Gno, jcnt, scnt, %1, %2 FROM 科目別出欠状況データ")
                                     .arg(stats::slotColumnList(), stats::periodColumnList()));
            while (rows.next()) {
                // Slots, then periods, each up to its last value.
                QStringList lists;
                for (int first : {5, 5 + stats::kMaxLessonsPerSubject}) {
                    QStringList values;
                    for (int i = 0; i < stats::kMaxLessonsPerSubject; ++i)
                        values << cellText(rows.value(first + i));
                    while (!values.isEmpty() && values.last() == QStringLiteral("-"))
                        values.removeLast();
                    lists << values.join(QLatin1Char(' '));
                }
                lines << QStringLiteral("tally %1 kind %2 %3 held %4 attended %5: %6 | %7")
                             .arg(rows.value(0).toString(), rows.value(1).toString(), rows.value(2).toString(),
                                  cellText(rows.value(3)), cellText(rows.value(4)), lists[0], lists[1]);
            }
        }
        lines.sort();
        return lines;
    }
};

TEST_P(IncrementalEqualityTest, RebuildLeavesWhatTheIncrementalUpdateLeft)
{
    runSchoolIncrementally(20240305);
    const QStringList incremental = comparable();
    // The school reaches the cases that matter: lessons before the window, judgements of every code, two
    // lessons of a subject on one day.
    EXPECT_GT(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Sdate < '24/02/04'"), 0);
    for (int code = 0; code <= 4; ++code)
        EXPECT_GT(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Shantei = ?", {code}), 0) << code;
    EXPECT_GT(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Sjigen = 6"), 0);

    const statsweep::RebuildOutcome outcome = rebuild(kLastDay);
    ASSERT_TRUE(outcome.completed) << outcome.message.toStdString();
    const QStringList rebuilt = comparable();

    EXPECT_EQ(linesOnOneSide(incremental, QStringLiteral("incremental"), rebuilt, QStringLiteral("rebuilt")), "");
}

VELMORA_ON_BOTH_ENGINES(IncrementalEqualityTest);
