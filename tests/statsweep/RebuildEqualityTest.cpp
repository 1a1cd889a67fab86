// RebuildStatistics against the old row-at-a-time procedure (tests/support/RowAtATimeRebuild) on random small
// schools, one case per seed: the three statistics tables must come out equal, cell for cell.
#include "RebuildFixture.h"
#include "TableDump.h"
#include "RowAtATimeRebuild.h"
#include "platform/NativeStatements.h"

#include <random>
#include <set>

namespace {

const QStringList kSubjects{"K01", "K02", "K03", "K04", "K05", "K06", "A10"}; // "A10" sorts above the summary codes
const QString kSubjectWithoutLessons = QStringLiteral("K07");
const QStringList kTeachers{"9999901", "9999902", "9999903"};
const QStringList kUnregistered{"8800001", "8800002"};

QString shortDate(const QDate& date) { return date.toString(QStringLiteral("yy/MM/dd")); }

} // namespace

class RebuildEqualityTest : public RebuildTest {
protected:
    // Eight students, each registered for about half the subjects; every subject meets on two weekdays from
    // late November to late March, sometimes twice on one day; some lessons are missed (no row), some
    // judgements are Null, teachers and unregistered cards attend too. The rows go in at once: one statement
    // each took seconds of a busy PostgreSQL server.
    void writeRandomSchool(unsigned seed)
    {
        platform::SqlTransaction transaction(ctx.attendance);
        std::mt19937 random(seed);
        const auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
        std::vector<QVariantList> registrations, rows;
        const auto registration = [&](const QString& card, const QString& subject) {
            registrations.push_back({card, subject});
        };
        const auto authenticated = [&](const QString& subject, const QString& date, int period, const QString& card,
                                       const QVariant& judgement) { rows.push_back({subject, date, period, card, judgement}); };

        QStringList students;
        for (int i = 1; i <= 8; ++i)
            students << QStringLiteral("24001%1").arg(i, 2, 10, QLatin1Char('0'));
        const QString neverAttends = students.last();

        std::map<QString, std::set<QString>> registered;
        for (const QString& student : students)
            for (const QString& subject : kSubjects)
                if (chance(50)) {
                    registration(student, subject);
                    registered[subject].insert(student);
                }
        registration(students[3], kSubjects[2]); // the registration import keeps duplicates
        registration(students[3], kSubjects[2]);
        registered[kSubjects[2]].insert(students[3]);
        registration(students[1], kSubjectWithoutLessons);
        registration(neverAttends, kSubjects[1]);
        registered[kSubjects[1]].insert(neverAttends);

        bool teacherOnlyLessonDone = false;
        for (int s = 0; s < kSubjects.size(); ++s) {
            const QString& subject = kSubjects[s];
            const int firstDay = static_cast<int>(random() % 5);
            const int secondDay = (firstDay + 2 + static_cast<int>(random() % 2)) % 5;
            const int period = 1 + static_cast<int>(random() % 5);
            for (QDate date(2023, 11, 27); date <= QDate(2024, 3, 22); date = date.addDays(1)) {
                const int weekday = date.dayOfWeek() - 1;
                if (weekday != firstDay && weekday != secondDay)
                    continue;
                std::vector<int> periods{period};
                if (chance(15))
                    periods.push_back(period == 6 ? 1 : 6); // a second lesson that day, before or after the first
                for (int p : periods) {
                    const bool teacherOnly = !teacherOnlyLessonDone && subject == "K05" && date >= QDate(2024, 2, 20);
                    teacherOnlyLessonDone = teacherOnlyLessonDone || teacherOnly;
                    if (chance(80) || teacherOnly)
                        authenticated(subject, shortDate(date), p, kTeachers[s % kTeachers.size()], 1);
                    if (teacherOnly)
                        continue;
                    for (const QString& student : registered[subject]) {
                        if (student == neverAttends || chance(12))
                            continue;
                        const int roll = static_cast<int>(random() % 100);
                        const QVariant judgement = roll < 5    ? QVariant()
                                                   : roll < 13 ? QVariant(0)
                                                   : roll < 73 ? QVariant(1)
                                                   : roll < 83 ? QVariant(2)
                                                   : roll < 93 ? QVariant(3)
                                                               : QVariant(4);
                        authenticated(subject, shortDate(date), p, student, judgement);
                    }
                    if (subject == "K02" && chance(30))
                        authenticated(subject, shortDate(date), p, kUnregistered[0], 1 + static_cast<int>(random() % 4));
                }
            }
        }
        authenticated("A10", "24/03/04", 1 + static_cast<int>(random() % 6), kUnregistered[1], 2);
        insertAll(QStringLiteral("履修データ"), {"Gno", "Kamoku"}, registrations);
        insertAll(QStringLiteral("出席認証データ"), {"Skamoku", "Sdate", "Sjigen", "Sgno", "Shantei"}, rows);
        // One row stored twice, with the same judgement.
        sql(ctx.attendance, "INSERT INTO 出席認証データ (Skamoku, Sdate, Sjigen, Sgno, Shantei) "
                            "SELECT Skamoku, Sdate, Sjigen, Sgno, Shantei FROM 出席認証データ "
                            "WHERE Sgno = ? AND Sdate = (SELECT MIN(Sdate) FROM 出席認証データ WHERE Sgno = ?)",
            {students[2], students[2]});
        transaction.commit();
        ASSERT_TRUE(teacherOnlyLessonDone);
    }

    void insertAll(const QString& table, const QStringList& columns, const std::vector<QVariantList>& rows)
    {
        platform::BulkInsert insert(ctx.attendance, table, columns);
        for (const QVariantList& row : rows)
            insert.add(row);
        insert.finish();
    }

    void expectEqualRebuilds(unsigned seed)
    {
        writeRandomSchool(seed);
        // A year-end window, and one over the leap day with lessons after it.
        for (const QDate& windowEnd : {QDate(2024, 1, 14), QDate(2024, 3, 5)}) {
            SCOPED_TRACE(windowEnd.toString(Qt::ISODate).toStdString());
            writeStaleStatistics();
            const rowatatime::RowAtATimeOutcome old = rowatatime::RebuildRowAtATime(ctx.attendance, windowEnd);
            ASSERT_TRUE(old.completed) << old.message.toStdString();
            const QStringList oldWay = dumpStatistics();

            writeStaleStatistics();
            const statsweep::RebuildOutcome outcome = rebuild(windowEnd);
            ASSERT_TRUE(outcome.completed) << outcome.message.toStdString();
            const QStringList rebuilt = dumpStatistics();

            EXPECT_EQ(linesOnOneSide(oldWay, QStringLiteral("row at a time"), rebuilt, QStringLiteral("RebuildStatistics")), "");
            // The school reaches the cases that matter: an unregistered card's window row, a teacher's summary
            // rows, absences filled in.
            EXPECT_GT(count(ctx.attendance, "SELECT COUNT(*) FROM 出欠状況データ WHERE kamoku = 'K02' AND gno = '8800001'"), 0);
            EXPECT_GT(count(ctx.attendance, "SELECT COUNT(*) FROM 出欠状況データ WHERE kamoku = '99995' AND gno = '9999901'"), 0);
            EXPECT_GT(count(ctx.attendance, "SELECT COUNT(*) FROM 出欠状況データ WHERE kamoku = '99990' AND renzoku < 31"), 0);
        }
    }

    // The statistics tables as an earlier run and the incremental update might have left them.
    void writeStaleStatistics()
    {
        for (const char* table : {"出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ"})
            sql(ctx.attendance, QStringLiteral("DELETE FROM %1").arg(table));
        sql(ctx.attendance, "INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, shuseki1, jigen1, jigen45, jcnt, scnt) VALUES "
                            "('K09', 0, '', '23/04/01', 2, 5, 0, 0), ('K01', 0, '', '23/04/01', 2, 6, 0, 0)");
        sql(ctx.attendance, "INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno, shuseki1, shuseki2, jcnt, scnt) VALUES "
                            "('K01', 1, '2400199', '1', '0', 2, 1), ('K02', 1, '2400101', '3', '', 2, 1)");
        sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, Symd, S3, SGsur, renzoku) VALUES "
                            "('8888', '99995', '24/01/01', 1, '50.0', 7), ('8888', '99990', '24/01/01', 2, NULL, 7), "
                            "('2400101', 'K01', '24/01/01', 3, '10.0', 2), ('2400101', '99995', '24/01/01', 2, '12.5', 3), "
                            "('2400102', 'K09', '24/01/01', 1, NULL, NULL), ('9999901', '99993', '24/01/01', 1, NULL, 4)");
        sql(ctx.attendance, "INSERT INTO 出欠状況科目ファイル (Jkamoku, Symd, S5, SGsur) VALUES "
                            "('K07', '24/01/01', 1, '0'), ('K01', '24/01/01', 1, '0')");
    }
};

// The table of seeds: each school is its own case, so that one that differs names its seed.
#define VELMORA_REBUILD_EQUALITY_SEED(seed)                                                                  \
    TEST_P(RebuildEqualityTest, RebuildStatisticsEqualsTheRowAtATimeProcedureSeed##seed) { expectEqualRebuilds(seed); }
VELMORA_REBUILD_EQUALITY_SEED(20240229)
VELMORA_REBUILD_EQUALITY_SEED(1)
VELMORA_REBUILD_EQUALITY_SEED(7919)
VELMORA_REBUILD_EQUALITY_SEED(424242)
VELMORA_REBUILD_EQUALITY_SEED(3141592)
#undef VELMORA_REBUILD_EQUALITY_SEED

VELMORA_ON_BOTH_ENGINES(RebuildEqualityTest);
