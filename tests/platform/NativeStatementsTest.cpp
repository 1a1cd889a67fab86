#include "TestDatabases.h"
#include "platform/Database.h"
#include "platform/Failure.h"
#include "platform/NativeStatements.h"
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

using namespace platform;

class NativeStatementsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        sql(ctx.attendance, "CREATE TABLE native_probe (k INTEGER NOT NULL UNIQUE, t TEXT, n INTEGER, r REAL)");
    }
};

// More rows than one round trip carries, every kind of value, read back through Qt and natively.
TEST_P(NativeStatementsTest, WritesAndReadsEveryKindOfValueInsideTheCallersTransaction)
{
    constexpr int kRows = 1203;
    const auto textOf = [](int k) {
        return k % 7 == 0 ? QString() : k % 7 == 1 ? QStringLiteral("") : QStringLiteral("数学Ⅰ '?' \"%1\"\t\\").arg(k);
    };
    {
        SqlTransaction work(ctx.attendance);
        BulkStatement insert(ctx.attendance, "INSERT INTO native_probe (k, t, n, r) VALUES (?, ?, ?, ?)");
        for (int k = 0; k < kRows; ++k)
            insert.add({k, textOf(k), k % 5 == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(qlonglong(k) * 1000LL),
                        k * 0.5});
        insert.flush();
        EXPECT_EQ(insert.rowsChanged(), kRows);

        BulkStatement update(ctx.attendance, "UPDATE native_probe SET n = ? WHERE k = ? AND t IS NOT NULL");
        for (int k = 0; k < kRows; ++k)
            update.add({-k, k});
        update.flush();
        EXPECT_EQ(update.rowsChanged(), kRows - (kRows + 6) / 7); // rows whose text is NULL are not matched
        work.commit();
    }

    NativeQuery rows(ctx.attendance, "SELECT k, t, n, r FROM native_probe WHERE k >= ? ORDER BY k", {0});
    EXPECT_EQ(rows.columnCount(), 4);
    int k = 0;
    while (rows.next()) {
        ASSERT_EQ(rows.wholeNumber(0), k);
        const QString text = textOf(k);
        EXPECT_EQ(rows.isNull(1), text.isNull()) << k;
        EXPECT_EQ(rows.text(1), text) << k;
        EXPECT_EQ(rows.text(1).isNull(), text.isNull()) << k;
        const std::optional<qint64> n = rows.wholeNumber(2);
        if (text.isNull())
            EXPECT_EQ(n, k % 5 == 0 ? std::nullopt : std::optional<qint64>(qlonglong(k) * 1000LL)) << k;
        else
            EXPECT_EQ(n, -k) << k;
        EXPECT_DOUBLE_EQ(rows.value(3).toDouble(), k * 0.5);
        ++k;
    }
    EXPECT_EQ(k, kRows);

    // Qt reads the same values: text as text, numbers as numbers.
    QSqlQuery qt = sql(ctx.attendance, "SELECT t, n FROM native_probe WHERE k = 9");
    ASSERT_TRUE(qt.next());
    EXPECT_EQ(qt.value(0).toString(), textOf(9));
    EXPECT_EQ(qt.value(1).toLongLong(), -9);
}

// A refused row fails the unit of work with the engine's reason; the guard rolls everything back and the
// connection works on, through Qt and natively.
TEST_P(NativeStatementsTest, ARefusedRowFailsAndTheConnectionWorksOn)
{
    try {
        SqlTransaction work(ctx.attendance);
        BulkStatement insert(ctx.attendance, "INSERT INTO native_probe (k, t) VALUES (?, ?)");
        for (int k = 0; k < 10; ++k)
            insert.add({k % 6, QStringLiteral("x")});
        insert.flush();
        work.commit();
        FAIL() << "a repeated key was written";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("データベースエラー"))) << failure.message().toStdString();
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM native_probe"), 0);

    EXPECT_THROW(
        {
            BulkStatement missing(ctx.attendance, "INSERT INTO nosuch_table (k) VALUES (?)");
            missing.add({1});
            missing.flush();
        },
        Failure);
    EXPECT_THROW(NativeQuery(ctx.attendance, "SELECT k FROM native_probe WHERE k = ?", {}), Failure);

    SqlTransaction work(ctx.attendance);
    BulkStatement insert(ctx.attendance, "INSERT INTO native_probe (k, t) VALUES (?, ?)");
    insert.add({1, QStringLiteral("y")});
    insert.flush();
    work.commit();
    NativeQuery row(ctx.attendance, "SELECT t FROM native_probe");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.text(0), QStringLiteral("y"));
    EXPECT_FALSE(row.next());
}

// finish() is all a Qt statement needs before native work runs: a cached statement that changed rows, and
// a read stopped after its first row, leave the connection to it; Qt works on after it.
TEST_P(NativeStatementsTest, NativeWorkRunsAfterFinishedQtStatements)
{
    SqlTransaction work(ctx.attendance);
    {
        BulkStatement insert(ctx.attendance, "INSERT INTO native_probe (k, t) VALUES (?, ?)");
        for (int k = 0; k < 300; ++k)
            insert.add({k, QStringLiteral("a")});
        insert.flush();
    }
    for (int round = 0; round < 3; ++round) {
        QSqlQuery& update = cachedStatement(ctx.attendance, "UPDATE native_probe SET n = ? WHERE k = ?");
        execPrepared(update, {round, round});
        update.finish();
        NativeQuery changed(ctx.attendance, "SELECT n FROM native_probe WHERE k = ?", {round});
        ASSERT_TRUE(changed.next());
        EXPECT_EQ(changed.wholeNumber(0), round);

        QSqlQuery& read = cachedStatement(ctx.attendance, "SELECT k FROM native_probe WHERE k >= ? ORDER BY k");
        execPrepared(read, {0});
        ASSERT_TRUE(read.next());
        read.finish();
        BulkStatement mark(ctx.attendance, "UPDATE native_probe SET t = ? WHERE k = ?");
        mark.add({QStringLiteral("b"), round});
        mark.flush();
        EXPECT_EQ(mark.rowsChanged(), 1);
    }
    work.commit();
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM native_probe WHERE t = 'b' AND n = k"), 3);
}

// A Qt read with native work between its rows never gives a row twice, whatever the native statement:
// on SQLite it goes on to its last row; on PostgreSQL, which runs one statement at a time, the native
// statement ends it and its next() says so. Read outside and inside a unit of work.
TEST_P(NativeStatementsTest, AQtReadWithNativeWorkBetweenItsRowsNeverRepeatsARow)
{
    for (int k = 1; k <= 5; ++k)
        sql(ctx.attendance, "INSERT INTO native_probe (k) VALUES (?)", {k});
    sql(ctx.attendance, "CREATE TABLE native_marks (k INTEGER, n INTEGER)");
    sql(ctx.attendance, "INSERT INTO native_marks (k, n) VALUES (0, 0)");
    const std::vector<std::function<void(int)>> nativeWork{
        [&](int) {
            NativeQuery rows(ctx.attendance, "SELECT COUNT(*) FROM native_probe");
            ASSERT_TRUE(rows.next());
        },
        [&](int k) {
            BulkStatement insert(ctx.attendance, "INSERT INTO native_marks (k, n) VALUES (?, ?)");
            insert.add({k, k});
            insert.flush();
        },
        [&](int k) {
            BulkUpdate update(ctx.attendance, "native_marks", {{"n", ColumnType::Integer}}, {{"k", ColumnType::Integer}});
            update.add({k, 0});
            update.flush();
        },
        [&](int k) {
            BulkInsert insert(ctx.attendance, "native_marks", {"k", "n"});
            insert.add({k, -k});
            insert.finish();
        },
    };
    const std::vector<int> expected = engine() == Engine::SQLite ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{1};
    for (const bool insideUnitOfWork : {false, true}) {
        SCOPED_TRACE(insideUnitOfWork ? "inside a unit of work" : "outside a unit of work");
        std::optional<SqlTransaction> work;
        if (insideUnitOfWork)
            work.emplace(ctx.attendance);
        QSqlQuery read = runSql(ctx.attendance, "SELECT k FROM native_probe ORDER BY k");
        std::vector<int> seen;
        while (seen.size() < 20 && read.next()) {
            seen.push_back(read.value(0).toInt());
            if (!insideUnitOfWork)
                nativeWork[0](seen.back());
            else
                nativeWork[seen.size() % nativeWork.size()](seen.back());
        }
        EXPECT_EQ(seen, expected);
        EXPECT_FALSE(read.next());
        if (work)
            work->commit();
    }
}

// New rows in the order added, each value of its kind, the characters COPY's text form escapes included; a
// refused row fails the unit of work with the engine's reason and the connection works on.
TEST_P(NativeStatementsTest, BulkInsertKeepsValuesKindsAndOrderAndReportsARefusedRow)
{
    const QStringList texts{QString(), QStringLiteral(""), QStringLiteral("a\tb\\N\\.\r\n終"), QStringLiteral("\\N")};
    {
        SqlTransaction work(ctx.attendance);
        BulkInsert insert(ctx.attendance, "native_probe", {"k", "t", "n", "r"});
        for (int k = 0; k < 1000; ++k)
            insert.add({k, texts[k % 4], k % 3 ? QVariant(k) : QVariant(QMetaType::fromType<int>()), k + 0.25});
        insert.finish();
        work.commit();
    }
    NativeQuery rows(ctx.attendance, "SELECT k, t, n, r FROM native_probe ORDER BY k");
    int k = 0;
    while (rows.next()) {
        ASSERT_EQ(rows.wholeNumber(0), k);
        EXPECT_EQ(rows.isNull(1), k % 4 == 0) << k;
        EXPECT_EQ(rows.text(1), texts[k % 4]) << k;
        EXPECT_EQ(rows.value(2), k % 3 ? QVariant(qlonglong(k)) : QVariant()) << k;
        EXPECT_EQ(rows.value(3), QVariant(k + 0.25)) << k;
        ++k;
    }
    EXPECT_EQ(k, 1000);

    try {
        SqlTransaction work(ctx.attendance);
        BulkInsert insert(ctx.attendance, "native_probe", {"k", "t"});
        insert.add({5000, QStringLiteral("x")});
        insert.add({5, QStringLiteral("x")}); // the key is taken
        insert.finish();
        work.commit();
        FAIL() << "a repeated key was written";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("データベースエラー"))) << failure.message().toStdString();
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM native_probe WHERE k = 5000"), 0);
    SqlTransaction work(ctx.attendance);
    BulkInsert insert(ctx.attendance, "native_probe", {"k", "t"});
    insert.add({5001, QStringLiteral("y")});
    insert.finish();
    work.commit();
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM native_probe WHERE k = 5001"), 1);
}

// Rows changed by key, more than one statement carries: every kind of value (Null, empty text, the text
// "NULL", quotes, backslashes, commas and braces too) stored as the column's own kind, keys that match
// nothing (a Null key part among them), a key given twice taking the later row's values, and the key columns
// of another row left alone.
TEST_P(NativeStatementsTest, BulkUpdateSetsRowsByKeyKeepingKinds)
{
    constexpr int kRows = 2503;
    {
        SqlTransaction work(ctx.attendance);
        BulkInsert insert(ctx.attendance, "native_probe", {"k", "t", "n", "r"});
        for (int k = 0; k < kRows; ++k)
            insert.add({k, QStringLiteral("old"), 7, 1.5});
        insert.finish();
        work.commit();
    }
    const auto textOf = [](int k) { // k is even: the rows updated
        const int j = k / 2;
        return j % 4 == 0 ? QString()
             : j % 4 == 1 ? QStringLiteral("")
             : j % 4 == 2 ? (j % 8 == 2 ? QStringLiteral("12") : QStringLiteral("NULL"))
                          : QStringLiteral("数学 '?'\t\\\" {a,b}%1").arg(k);
    };
    const QVariant nullNumber(QMetaType::fromType<int>());
    const std::vector<BulkUpdate::Column> set{{"t", ColumnType::Text}, {"n", ColumnType::Integer}, {"r", ColumnType::Real}};
    const std::vector<BulkUpdate::Column> key{{"k", ColumnType::Integer}};
    {
        SqlTransaction work(ctx.attendance);
        BulkUpdate update(ctx.attendance, "native_probe", set, key);
        for (int k = 0; k < kRows; k += 2) // every other row; odd ones keep what they had
            update.add({textOf(k), k % 3 == 0 ? nullNumber : QVariant(qlonglong(k) * 10), k % 5 == 0 ? QVariant() : QVariant(k + 0.25), k});
        update.add({QStringLiteral("none"), 1, 1.0, kRows + 5}); // no such row
        update.add({QStringLiteral("none"), 1, 1.0, QVariant()}); // a Null key matches no row
        update.add({QStringLiteral("first"), 1, 1.0, 1});
        update.add({QStringLiteral("second"), 2, 2.0, 1}); // again in the same statement: the later one holds
        update.flush();
        EXPECT_EQ(update.rowsChanged(), (kRows + 1) / 2 + 2);
        work.commit();
    }

    NativeQuery rows(ctx.attendance, "SELECT k, t, n, r FROM native_probe ORDER BY k");
    int k = 0;
    while (rows.next()) {
        ASSERT_EQ(rows.wholeNumber(0), k);
        if (k == 1) {
            EXPECT_EQ(rows.text(1), QStringLiteral("second"));
            EXPECT_EQ(rows.value(2), QVariant(qlonglong(2)));
        } else if (k % 2 == 1) {
            EXPECT_EQ(rows.text(1), QStringLiteral("old")) << k;
            EXPECT_EQ(rows.value(2), QVariant(qlonglong(7))) << k;
            EXPECT_EQ(rows.value(3), QVariant(1.5)) << k;
        } else {
            EXPECT_EQ(rows.isNull(1), textOf(k).isNull()) << k;
            EXPECT_EQ(rows.value(1), textOf(k).isNull() ? QVariant() : QVariant(textOf(k))) << k; // "12" stays text
            EXPECT_EQ(rows.value(2), k % 3 == 0 ? QVariant() : QVariant(qlonglong(k) * 10)) << k;
            EXPECT_EQ(rows.value(3), k % 5 == 0 ? QVariant() : QVariant(k + 0.25)) << k;
        }
        ++k;
    }
    EXPECT_EQ(k, kRows);
    if (engine() == platform::Engine::SQLite) {
        EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM native_probe WHERE typeof(n) = 'text' OR (typeof(t) <> 'text' AND t IS NOT NULL)"), 0);
    }
}

// A refused row fails the unit of work: the guard rolls back the rows changed before it, and the connection
// works on.
TEST_P(NativeStatementsTest, BulkUpdateRefusalRollsBack)
{
    {
        SqlTransaction work(ctx.attendance);
        BulkInsert insert(ctx.attendance, "native_probe", {"k", "t"});
        for (int k = 0; k < 1500; ++k)
            insert.add({k, QStringLiteral("a")});
        insert.finish();
        work.commit();
    }
    try {
        SqlTransaction work(ctx.attendance);
        BulkUpdate update(ctx.attendance, "native_probe", {{"t", ColumnType::Text}, {"k", ColumnType::Integer}},
                          {{"k", ColumnType::Integer}});
        for (int k = 0; k < 1400; ++k)
            update.add({QStringLiteral("b"), k, k});
        update.add({QStringLiteral("b"), QVariant(), 1450}); // k may not be Null
        update.flush();
        work.commit();
        FAIL() << "a Null key column was written";
    } catch (const Failure& failure) {
        EXPECT_TRUE(failure.message().startsWith(QStringLiteral("データベースエラー"))) << failure.message().toStdString();
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM native_probe WHERE t = 'a'"), 1500);

    SqlTransaction work(ctx.attendance);
    BulkUpdate update(ctx.attendance, "native_probe", {{"t", ColumnType::Text}}, {{"k", ColumnType::Integer}});
    update.add({QStringLiteral("c"), 3});
    update.flush();
    work.commit();
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM native_probe WHERE t = 'c'"), 1);
}

// A list of texts finds exactly the rows holding one of them, whatever the texts hold; a Null in the list
// matches nothing, as in SQL.
TEST_P(NativeStatementsTest, TextInListFindsExactlyTheTextsGiven)
{
    const QStringList stored{QStringLiteral("a"), QStringLiteral("NULL"), QStringLiteral("x\"y"), QStringLiteral("p\\q"),
                             QStringLiteral("{a,b}"), QStringLiteral(""), QString(), QStringLiteral("数学 1")};
    {
        SqlTransaction work(ctx.attendance);
        BulkInsert insert(ctx.attendance, "native_probe", {"k", "t"});
        for (int k = 0; k < stored.size(); ++k)
            insert.add({k, stored[k]});
        insert.finish();
        work.commit();
    }
    QVariantList values{1}; // k >= 1: the list's values follow one before it
    const QString condition = textInList(ctx.attendance, "t", {QStringLiteral("NULL"), QStringLiteral("x\"y"),
                                         QStringLiteral("p\\q"), QStringLiteral("{a,b}"), QStringLiteral(""),
                                         QString(), QStringLiteral("数学 1"), QStringLiteral("b")}, values);
    NativeQuery rows(ctx.attendance, "SELECT k FROM native_probe WHERE k >= ? AND " + condition + " ORDER BY k", values);
    QList<qint64> found;
    while (rows.next())
        found << *rows.wholeNumber(0);
    EXPECT_EQ(found, (QList<qint64>{1, 2, 3, 4, 5, 7}));
}

// The main road runs the same statements over and over, and the connection keeps them prepared: each run
// must still give its own rows, after a refused unit of work, a table made anew (as an import replaces
// one), a connection closed and opened again behind the same name (by Qt alone or by the platform), and a
// fresh connection.
TEST_P(NativeStatementsTest, AStatementRunAgainGivesItsOwnRowsAcrossRefusalsRemadeTablesAndReconnections)
{
    const FreshDatabases fresh = createEmptyDatabases(engine(), folder.path());
    const auto round = [](const QSqlDatabase& db, int k) {
        {
            SqlTransaction work(db);
            BulkStatement insert(db, "INSERT INTO again (k, t) VALUES (?, ?)");
            insert.add({k, QStringLiteral("new %1").arg(k)});
            insert.flush();
            BulkUpdate update(db, "again", {{"t", ColumnType::Text}}, {{"k", ColumnType::Integer}});
            update.add({QStringLiteral("changed %1").arg(k), k});
            update.flush();
            EXPECT_EQ(update.rowsChanged(), 1) << k;
            work.commit();
        }
        NativeQuery row(db, "SELECT t FROM again WHERE k = ?", {k});
        ASSERT_TRUE(row.next()) << k;
        EXPECT_EQ(row.text(0), QStringLiteral("changed %1").arg(k));
        EXPECT_FALSE(row.next());
    };
    const auto makeTable = [](const QSqlDatabase& db) {
        runSql(db, "DROP TABLE IF EXISTS again");
        runSql(db, "CREATE TABLE again (k INTEGER NOT NULL UNIQUE, t TEXT)");
    };

    for (int session = 0; session < 2; ++session) {
        QSqlDatabase db =
            openDatabase(fresh.attendance, "native_again", session == 0 ? OpenMode::Create : OpenMode::MustExist);
        if (session == 0)
            makeTable(db);
        const int base = session * 100;
        for (int k = base; k < base + 4; ++k)
            round(db, k);
        EXPECT_THROW(
            {
                SqlTransaction work(db);
                BulkStatement insert(db, "INSERT INTO again (k, t) VALUES (?, ?)");
                insert.add({base, QStringLiteral("twice")});
                insert.flush();
                work.commit();
            },
            Failure);
        round(db, base + 10);
        makeTable(db);
        round(db, base + 20);
        round(db, base + 21);
        if (engine() == Engine::PostgreSQL) {
            // Through Qt alone, which tells the platform nothing (on SQLite the statements kept would hold
            // the file open): a new server session, perhaps behind the same handle address.
            db.close();
            ASSERT_TRUE(db.open());
        }
        round(db, base + 30);
        round(db, base + 31);
        db = QSqlDatabase();
        closeDatabase("native_again");
    }
}

VELMORA_ON_BOTH_ENGINES(NativeStatementsTest);

// Statements kept for the next unit of work must not keep a closed connection open: SQLite refuses to
// close one with statements left, and the file would stay in use (the last close removes the WAL file).
TEST(NativeStatements, ClosingTheConnectionReleasesTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("probe.db");
    QSqlDatabase db = openDatabase("Provider=SQLite;Data Source=" + path, "native_close", OpenMode::Create);
    runSql(db, "CREATE TABLE probe (k INTEGER)");
    {
        SqlTransaction work(db);
        BulkStatement insert(db, "INSERT INTO probe (k) VALUES (?)");
        insert.add({1});
        work.commit();
    }
    {
        NativeQuery rows(db, "SELECT k FROM probe");
        ASSERT_TRUE(rows.next());
    }
    ASSERT_TRUE(QFile::exists(path + "-wal"));
    db = QSqlDatabase();
    closeDatabase("native_close");
    EXPECT_FALSE(QFile::exists(path + "-wal"));
}
