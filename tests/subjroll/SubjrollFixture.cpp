/*
 * Creates the rows and expected file bytes the subjroll tests need, on the test databases that
 * DbTest opens. Students and subjects go into the master database; registrations, lesson lists and
 * tallies go into the attendance database. Every insert goes through DbTest's sql() helper. SetUp
 * must have run first, because it copies the test context into the shared state. The CP932 and
 * UTF-16 helpers build the bytes that the exported CSV files are compared against.
 */
#include "SubjrollFixture.h"
#include "common/stats/StatisticsRows.h"
#include "platform/TextFile.h"
#include <QFile>

void SubjrollTest::SetUp()
{
    DbTest::SetUp();
    // A skipped or failed base setup leaves ctx unusable, so the state keeps its default context.
    if (IsSkipped() || HasFatalFailure())
        return;
    // The windows under test read their connections through state, so state must hold this test's
    // context before any window opens.
    state.context = ctx;
}

void SubjrollTest::TearDown()
{
    windowtesting::closeAllWindows();
    // Clearing the state releases its copies of the connections before DbTest::TearDown closes
    // them.
    state.context = common::AppContext();
    DbTest::TearDown();
}

void SubjrollTest::addSubject(const QString& code, const QString& name)
{
    sql(ctx.master, QStringLiteral("INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)"), {code, name});
}

void SubjrollTest::addStudent(const QString& number, const QString& name, const QString& spare)
{
    // A null spare is bound as a typed null QString, so yobi1 is stored as NULL rather than as
    // empty text.
    sql(ctx.master, QStringLiteral("INSERT INTO 学生マスター (Gno, gname, yobi1) VALUES (?, ?, ?)"),
        {number, name, spare.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(spare)});
}

void SubjrollTest::enrol(const QString& number, const QString& subject)
{
    sql(ctx.attendance, QStringLiteral("INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)"), {number, subject});
}

void SubjrollTest::addLessonList(const QString& subject, const QStringList& dates)
{
    QStringList columns{QStringLiteral("kamoku"), QStringLiteral("kbn"), QStringLiteral("Gno")};
    // The lesson list is the kbn 0 row of its subject, with an empty Gno.
    QVariantList values{subject, 0, QString("")};
    // Slot numbers start at 1. For example, dates {"24/04/08","24/04/15"} fill slot 1 and slot 2,
    // each with its date and period 1.
    for (int i = 0; i < dates.size(); ++i) {
        columns << common::stats::slotColumn(i + 1) << common::stats::periodColumn(i + 1);
        values << dates.at(i) << 1;
    }
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 科目別出欠状況データ (%1) VALUES (%2)")
            .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
        values);
}

void SubjrollTest::addTally(const QString& subject, const QString& number, const QVariantList& codes,
                            const QVariant& jcnt, const QVariant& scnt)
{
    QStringList columns{QStringLiteral("kamoku"), QStringLiteral("kbn"), QStringLiteral("Gno"), QStringLiteral("jcnt"),
                        QStringLiteral("scnt")};
    const QVariant nullNumber(QMetaType(QMetaType::Int));
    // An invalid jcnt or scnt is written as a typed null int.
    QVariantList values{subject, 1, number, jcnt.isValid() ? jcnt : nullNumber, scnt.isValid() ? scnt : nullNumber};
    for (int i = 0; i < codes.size(); ++i) {
        // A skipped code still uses up its index, so later codes keep their slot numbers. For
        // example, {1, QVariant(), 2} fills slots 1 and 3.
        if (!codes.at(i).isValid())
            continue;
        columns << common::stats::slotColumn(i + 1);
        values << codes.at(i).toString();
    }
    sql(ctx.attendance,
        QStringLiteral("INSERT INTO 科目別出欠状況データ (%1) VALUES (%2)")
            .arg(columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
        values);
}

QStringList SubjrollTest::patternRows()
{
    QStringList rows;
    QSqlQuery query = sql(ctx.master, QStringLiteral("SELECT pt_no, pt_name, pt_0, pt_1, pt_2, pt_3, pt_4, pt_h1, pt_h2, pt_h3"
                                                     " FROM 外部出力パターン ORDER BY pt_no"));
    while (query.next()) {
        QStringList fields;
        // The ten selected columns are read in select order, so each row reads
        // "pt_no|pt_name|pt_0|…|pt_h3".
        for (int i = 0; i < 10; ++i)
            fields << query.value(i).toString();
        rows << fields.join(u'|');
    }
    return rows;
}

QByteArray SubjrollTest::fileBytes(const QString& file)
{
    QFile f(file);
    // A failed open records a failure naming the file, and the method then returns the empty
    // result of readAll.
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

QByteArray cp932Lines(const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += *platform::encodeCp932(line) + "\r\n";
    return bytes;
}

QByteArray utf16Lines(const QStringList& lines)
{
    // The byte-order mark FF FE comes first. Each UTF-16 unit, the CR LF included, is then written
    // low byte first.
    QByteArray bytes("\xFF\xFE", 2);
    for (const QString& line : lines) {
        const QString withEnd = line + QStringLiteral("\r\n");
        for (const QChar c : withEnd) {
            bytes += static_cast<char>(c.unicode() & 0xFF);
            bytes += static_cast<char>(c.unicode() >> 8);
        }
    }
    return bytes;
}
