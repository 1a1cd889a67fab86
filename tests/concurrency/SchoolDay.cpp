/*
 * Lays a small school in the test databases and checks that two lists of units of work run at the
 * same moment in two child processes leave the tables as some serial run of them would.
 * layTheSchool empties the tables, bulk-inserts subjects, students and registrations, and
 * authenticates yesterday's lesson. addLesson adds a lesson's raw rows. expectOneAfterTheOther
 * lists every interleaving of the two lists that keeps each list's order, runs an interleaving
 * here only when the comparison reaches it, and caches the dump it leaves. Every such serial run
 * lays the school again.
 */
#include "SchoolDay.h"
#include "TableDump.h"
#include "TestChild.h"
#include "UnitsOfWork.h"
#include "platform/NativeStatements.h"
#include "platform/Values.h"
#include <algorithm>
#include <iterator>
#include <optional>

namespace {

// Gives the cards 3001 to 3040 through cards(0, kStudents).
constexpr int kStudents = 40;

// These are emptied on ctx.master and the attendance list on ctx.attendance before each lay.
const QStringList kMasterTables{"学生マスター", "Subjlist"};
const QStringList kAttendanceTables{"履修データ", "出席データ", "出席認証データ", "出欠状況データ",
                                    "出欠状況科目ファイル", "科目別出欠状況データ", "取込済み読取ファイル"};

// Each row's values follow the order of columns; finish() is called once, after the last row.
void insertRows(const QSqlDatabase& db, const QString& table, const QStringList& columns,
                const std::vector<QVariantList>& rows)
{
    platform::BulkInsert insert(db, table, columns);
    for (const QVariantList& row : rows)
        insert.add(row);
    insert.finish();
}

// The rows only one side has, a few of each, for a failure one can read.
std::string difference(QStringList got, QStringList wanted)
{
    QStringList onlyGot, onlyWanted;
    // std::set_difference needs both lists sorted the same way; a row in both lists drops out of
    // both results.
    std::set_difference(got.begin(), got.end(), wanted.begin(), wanted.end(), std::back_inserter(onlyGot));
    std::set_difference(wanted.begin(), wanted.end(), got.begin(), got.end(), std::back_inserter(onlyWanted));
    // With 3 rows only in got and 1 only in wanted, this heads the text "3 rows differ …, 1
    // missing", followed by at most five rows of each side.
    QStringList out{QStringLiteral("%1 rows differ from one after the other, %2 missing")
                        .arg(onlyGot.size())
                        .arg(onlyWanted.size())};
    for (const QString& row : onlyGot.mid(0, 5))
        out << QStringLiteral("at once only: ") + row;
    for (const QString& row : onlyWanted.mid(0, 5))
        out << QStringLiteral("one after the other only: ") + row;
    return out.join(u'\n').toStdString();
}

// Every order of the units of both lists that keeps each list's own order.
std::vector<QStringList> interleavings(const QStringList& first, const QStringList& second)
{
    // With either list empty there is exactly one order, the other list as it stands; two empty
    // lists give one empty order.
    if (first.isEmpty() || second.isEmpty())
        return {first + second};
    std::vector<QStringList> orders;
    // Either the first list's head goes first or the second's. For {a,b} and {c} this yields abc,
    // acb and cab.
    for (const QStringList& rest : interleavings(first.mid(1), second))
        orders.push_back(QStringList{first.first()} + rest);
    for (const QStringList& rest : interleavings(first, second.mid(1)))
        orders.push_back(QStringList{second.first()} + rest);
    return orders;
}

} // namespace

QStringList SchoolDay::cards(int first, int count)
{
    QStringList out;
    // cards(20, 20) gives "3021" to "3040".
    for (int i = first; i < first + count; ++i)
        out << QString::number(3001 + i);
    return out;
}

void SchoolDay::layTheSchool()
{
    for (const QString& table : kMasterTables)
        sql(ctx.master, QStringLiteral("DELETE FROM %1").arg(table));
    for (const QString& table : kAttendanceTables)
        sql(ctx.attendance, QStringLiteral("DELETE FROM %1").arg(table));

    std::vector<QVariantList> subjects, students, registrations;
    // Each subject row is its code, a prefixed name and the two numbers 30 and 20.
    for (const QString& subject : kSubjects)
        subjects.push_back({subject, QStringLiteral("科目") + subject, 30, 20});
    // 40 students, each registered for all four subjects, make 160 registration rows.
    for (const QString& card : cards(0, kStudents)) {
        students.push_back({card, QStringLiteral("生徒") + card, QStringLiteral("1")});
        for (const QString& subject : kSubjects)
            registrations.push_back({card, subject});
    }
    insertRows(ctx.master, QStringLiteral("Subjlist"), {"KMNO", "KMNA", "KMtani", "KMsaitei"}, subjects);
    insertRows(ctx.master, QStringLiteral("学生マスター"), {"Gno", "gname", "gakunen"}, students);
    insertRows(ctx.attendance, QStringLiteral("履修データ"), {"Gno", "Kamoku"}, registrations);

    // Yesterday's lesson covers all 40 cards, so 30 rows are stored; every fourth card has none.
    addLesson(kYesterday, 1, QStringLiteral("KA"), cards(0, kStudents));
    // Set back to yesterday evening so the authentication runs as on that day. Afterwards the
    // clock goes to kTodayEvening, the same moment the children are given.
    platform::Clock::set(QDateTime(QDate(2026, 6, 15), QTime(17, 0)));
    runHere({jobs::authenticate(kYesterday, 1, QStringLiteral("KA"))});
    platform::Clock::set(kTodayEvening);
}

void SchoolDay::addLesson(const QString& date, int period, const QString& subject, const QStringList& lessonCards)
{
    // Periods 1 to 4 start on the hour's fiftieth minute, from 08:50.
    const auto at = [period](int hour, int minute) {
        // For period 2: start 09:45, late 09:55, leaving 10:20.
        return QTime(hour + period - 1, minute).toString(QStringLiteral("HH:mm:ss"));
    };
    const QString start = at(8, 45);
    const QString late = at(8, 55);
    const QString leaving = at(9, 20);
    // A null of string type, stored as the missing exit time.
    const QVariant none(QMetaType::fromType<QString>());
    std::vector<QVariantList> rows;
    for (int i = 0; i < lessonCards.size(); ++i) {
        const QVariantList key{lessonCards.at(i), date, period, subject};
        // Cards take turns by position: index 0 on time (code 1), 1 late (code 2), 2 leaving early
        // with an exit time (code 3), 3 no row.
        switch (i % 4) {
        case 0: rows.push_back(key + QVariantList{start, none, 1, QString("")}); break;
        case 1: rows.push_back(key + QVariantList{late, none, 2, QStringLiteral("遅刻")}); break;
        case 2: rows.push_back(key + QVariantList{start, leaving, 3, QStringLiteral("早退")}); break;
        default: break; // absent: the authentication fills the registered student in
        }
    }
    insertRows(ctx.attendance, QStringLiteral("出席データ"),
               {"Sgno", "Sdate", "Sjigen", "Skamoku", "Stime", "Etime", "Shantei", "ShanteiN"}, rows);
}

void SchoolDay::runHere(const QStringList& work)
{
    for (const QString& job : work) {
        // EXPECT rather than ASSERT, so the later jobs still run after one fails.
        const QString reason = jobs::run(ctx, job);
        EXPECT_TRUE(reason.isEmpty()) << job.toStdString() << ": " << reason.toStdString();
    }
}

void SchoolDay::expectOneAfterTheOther(const std::function<void()>& lay, const QStringList& first,
                                       const QStringList& second, int rounds)
{
    // The tables each order leaves, found when first asked for.
    const std::vector<QStringList> orders = interleavings(first, second);
    // One cache slot per order, so each serial order runs at most once across all rounds.
    std::vector<std::optional<QStringList>> leftBy(orders.size());
    const auto tablesAfter = [&](std::size_t order) -> const QStringList& {
        if (!leftBy[order]) {
            // Re-lays and overwrites the tables, so it must only be called after the concurrent
            // result has been dumped.
            lay();
            runHere(orders[order]);
            leftBy[order] = dumpTables(ctx);
        }
        return *leftBy[order];
    };

    for (int round = 1; round <= rounds; ++round) {
        SCOPED_TRACE(QStringLiteral("round %1").arg(round).toStdString());
        lay();
        QProcess pcs[2];
        jobs::startChild(pcs[0], ctx, kTodayEvening, first);
        jobs::startChild(pcs[1], ctx, kTodayEvening, second);
        // "ready" means the child has opened the databases and set its clock, and now blocks
        // reading a line.
        for (QProcess& pc : pcs)
            ASSERT_TRUE(waitForChildLine(pc, "ready"));
        // Written out to both before either is waited for, so that both start at once.
        for (QProcess& pc : pcs)
            pc.write("go\n");
        for (QProcess& pc : pcs)
            ASSERT_TRUE(pc.waitForBytesWritten(10000));
        for (QProcess& pc : pcs) {
            // The child ends with 1 when any job failed; its stdout then holds the "failed …"
            // lines shown here.
            ASSERT_TRUE(pc.waitForFinished(120000));
            EXPECT_EQ(pc.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(pc.exitCode(), 0) << pc.readAllStandardOutput().toStdString();
        }
        // Dumped before any call to tablesAfter, which would wipe this state.
        const QStringList atOnce = dumpTables(ctx);
        bool oneAfterTheOther = false;
        // Stops at the first matching order; the later orders are never run.
        for (std::size_t order = 0; order < orders.size() && !oneAfterTheOther; ++order)
            oneAfterTheOther = tablesAfter(order) == atOnce;
        // On no match, the diff is shown against the first order only.
        EXPECT_TRUE(oneAfterTheOther) << difference(atOnce, tablesAfter(0));
    }
}
