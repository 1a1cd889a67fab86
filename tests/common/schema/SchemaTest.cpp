/*
 * Checks the table definitions against live databases. Every table must exist with exactly its
 * declared columns, and the numbered column runs and look-up indexes must be complete. Repeating
 * createSchema and writeInstallationData must change neither the stored rows nor the indexes. The
 * tests also check the installation rows, the term taken from the clock, and how values behave:
 * text round trips, null kept apart from empty, case-insensitive names, unique keys, zero
 * defaults, binding across column kinds and ordering. The helpers take before-and-after snapshots
 * so that a second set-up can be compared with the first, and indexNames reads the index catalogue
 * of whichever engine the connection uses.
 */
#include "TestDatabases.h"
#include "common/schema/Schema.h"
#include "platform/Database.h"
#include "platform/Values.h"

#include <QSqlRecord>
#include <map>

using common::schema::DatabaseKind;
using common::schema::sqlName;
using common::schema::TableDef;

namespace {

// Every row of every table of one database, as comparable text (Null kept apart from '').
std::map<QString, QStringList> contents(const QSqlDatabase& db, DatabaseKind kind)
{
    // Builds a map from table name to that table's rows. Tables of the other database kind are
    // skipped, so each snapshot covers one connection only.
    std::map<QString, QStringList> all;
    for (const TableDef& table : common::schema::tables()) {
        if (table.database != kind)
            continue;
        QSqlQuery query = platform::runSql(db, QStringLiteral("SELECT * FROM ") + sqlName(table.name));
        QStringList rows;
        while (query.next()) {
            QStringList cells;
            // Takes the column count from each row's record, so the same loop serves every table
            // without knowing its columns.
            for (int i = 0; i < query.record().count(); ++i)
                cells << (query.value(i).isNull() ? QStringLiteral("<null>") : query.value(i).toString());
            // Joins cells with the 0x1f control character rather than a comma or space. Cells
            // "a","b c" and "a b","c" then still give two different rows.
            rows << cells.join(QChar(0x1f));
        }
        // SELECT without ORDER BY has no fixed row order. Sorting lets two snapshots of the same
        // data compare equal whatever order the engine returns.
        rows.sort();
        all[table.name] = rows;
    }
    return all;
}

QStringList indexNames(const QSqlDatabase& db)
{
    // On PostgreSQL only indexes of the current schema are listed, so indexes elsewhere on the
    // server are left out.
    const QString sql = platform::engineOf(db) == platform::Engine::PostgreSQL
                            ? QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = current_schema()")
                            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'");
    QSqlQuery query = platform::runSql(db, sql);
    QStringList names;
    while (query.next())
        names << query.value(0).toString().toLower();
    names.sort();
    return names;
}

QVariant firstValue(const QSqlDatabase& db, const QString& sql, const QString& column,
                    const QVariantList& values = {})
{
    QSqlQuery query = platform::runSql(db, sql, values);
    // An empty result gives the text "<no row>" instead of an empty QVariant. A missing row then
    // fails a comparison with "" or null visibly instead of passing.
    if (!query.next())
        return QVariant(QStringLiteral("<no row>"));
    return platform::field(query, column);
}

class SchemaTest : public DbTest {
protected:
    const QSqlDatabase& databaseOf(const TableDef& table) const
    {
        // Picks the fixture connection that holds a table, going by the database kind in its
        // definition.
        return table.database == DatabaseKind::Master ? ctx.master : ctx.attendance;
    }

    void expectRefused(const QSqlDatabase& db, const QString& statement, const QVariantList& values)
    {
        // Passes only if runSql throws platform::Failure. The statement is printed with the
        // failure so the refused insert can be identified.
        EXPECT_THROW(platform::runSql(db, statement, values), platform::Failure) << statement.toStdString();
    }
};

TEST_P(SchemaTest, EveryTableExistsWithExactlyItsColumns)
{
    const QStringList master = {"期", "ホルダー", "Subjlist", "学生マスター", "時間割マスター", "Periodlist",
                                "データフォーマット", "カレンダー", "分析質問ファイル", "外部出力パターン"};
    const QStringList attendance = {"出席データ", "出席認証データ", "出席データ手動", "履修データ",
                                    "出欠状況データ", "出欠状況科目ファイル", "科目別出欠状況データ",
                                    "分析データ_MSG", "取込済み読取ファイル"};
    // 10 master and 9 attendance names give 19. Equal size plus every listed name being found
    // means no table is defined beyond this list.
    ASSERT_EQ(common::schema::tables().size(), size_t(master.size() + attendance.size()));
    for (const QString& name : master) {
        ASSERT_NE(common::schema::findTable(name), nullptr) << name.toStdString();
        EXPECT_EQ(common::schema::findTable(name)->database, DatabaseKind::Master) << name.toStdString();
    }
    for (const QString& name : attendance) {
        ASSERT_NE(common::schema::findTable(name), nullptr) << name.toStdString();
        EXPECT_EQ(common::schema::findTable(name)->database, DatabaseKind::Attendance) << name.toStdString();
    }

    for (const TableDef& table : common::schema::tables()) {
        SCOPED_TRACE(table.name.toStdString());
        const QSqlDatabase& db = databaseOf(table);
        EXPECT_TRUE(platform::tableExists(db, table.name));
        QStringList columns;
        for (const auto& column : table.columns)
            columns << sqlName(column.name);
        // Selecting each declared column by name fails if any one of them is missing from the
        // database.
        sql(db, QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(columns.join(", "), sqlName(table.name)));
        // LIMIT 0 returns no rows, but the record still carries the column list. Counting it
        // catches columns the database has beyond the definition.
        QSqlQuery all = sql(db, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(sqlName(table.name)));
        EXPECT_EQ(all.record().count(), int(table.columns.size()));
    }
}

TEST(SchemaDefinition, GeneratedColumnRunsAreComplete)
{
    // Column names are compared case-insensitively, as they are in the database.
    const auto has = [](const QString& table, const QString& column) {
        for (const auto& def : common::schema::findTable(table)->columns)
            if (def.name.compare(column, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    for (const QString& table : {QStringLiteral("出欠状況データ"), QStringLiteral("出欠状況科目ファイル")})
        for (int i = 1; i <= 31; ++i)
            EXPECT_TRUE(has(table, QStringLiteral("S%1").arg(i))) << table.toStdString() << " S" << i;
    for (int i = 1; i <= 50; ++i) {
        EXPECT_TRUE(has("科目別出欠状況データ", QStringLiteral("shuseki%1").arg(i))) << i;
        EXPECT_TRUE(has("科目別出欠状況データ", QStringLiteral("jigen%1").arg(i))) << i;
    }
    for (int i = 1; i <= 14; ++i) {
        EXPECT_TRUE(has("Periodlist", QStringLiteral("FHM%1").arg(i))) << i;
        EXPECT_TRUE(has("Periodlist", QStringLiteral("THM%1").arg(i))) << i;
    }
    for (int i = 1; i <= 6; ++i)
        EXPECT_TRUE(has("時間割マスター", QStringLiteral("%1jikmno").arg(i))) << i;
    // One past each upper bound must be absent, so the runs stop exactly at S31 and shuseki50.
    EXPECT_FALSE(has("出欠状況データ", "S32"));
    EXPECT_FALSE(has("科目別出欠状況データ", "shuseki51"));
}

TEST_P(SchemaTest, LookupIndexesExist)
{
    // The per-row look-ups of intake, authentication and statistics must not scan whole tables.
    struct Lookup {
        const char* table;
        QStringList columns;
        bool unique;
    };
    const Lookup lookups[] = {
        {"出席データ", {"Sdate", "Sjigen", "Skamoku", "Sgno"}, false},
        {"出席認証データ", {"Sdate", "Sjigen", "Skamoku", "Sgno"}, false},
        {"出席認証データ", {"Skamoku", "Sdate", "Sjigen", "Sgno", "Shantei"}, false},
        {"履修データ", {"Gno", "Kamoku"}, false},
        {"履修データ", {"Kamoku"}, false},
        {"出欠状況データ", {"gno", "kamoku"}, false},
        {"出欠状況科目ファイル", {"Jkamoku"}, false},
        {"科目別出欠状況データ", {"kamoku", "kbn", "Gno"}, false},
        {"学生マスター", {"Gno"}, true},
        {"Subjlist", {"KMNO"}, true},
        {"ホルダー", {"fk_no"}, false},
        {"分析データ_MSG", {"Gno", "ymd"}, false},
    };
    for (const Lookup& lookup : lookups) {
        const TableDef* table = common::schema::findTable(lookup.table);
        ASSERT_NE(table, nullptr) << lookup.table;
        bool found = false;
        for (const auto& index : table->indexes)
            if (index.columns.join(",").toLower() == lookup.columns.join(",").toLower()) {
                found = true;
                EXPECT_EQ(index.unique, lookup.unique) << lookup.table;
            }
        EXPECT_TRUE(found) << lookup.table << " " << lookup.columns.join(",").toStdString();
    }

    const QStringList master = indexNames(ctx.master);
    const QStringList attendance = indexNames(ctx.attendance);
    // Every defined index must be present under its lowercased name. The one exception is an index
    // marked whereUpdatesSpareIt: on SQLite it must be present and on PostgreSQL absent. The
    // engine is read from the attendance connection for both databases, so both are taken to run
    // on one engine.
    for (const TableDef& table : common::schema::tables())
        for (const auto& index : table.indexes)
            EXPECT_EQ((table.database == DatabaseKind::Master ? master : attendance).contains(index.name.toLower()),
                      !index.whereUpdatesSpareIt || platform::engineOf(ctx.attendance) == platform::Engine::SQLite)
                << index.name.toStdString();
}

TEST_P(SchemaTest, SecondRunChangesNothing)
{
    // Data of a running installation must survive a repeated set-up, as must the installation rows.
    sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname) VALUES (?, ?)", {"1001", "山田 太郎"});
    // Changes the installation row of 期 so that a set-up writing its defaults again would show up
    // as a difference in the snapshot.
    sql(ctx.master, "UPDATE 期 SET ip = ?, risyu = ?", {"192.168.1", 1});
    sql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {"1001", "K01"});
    const auto masterBefore = contents(ctx.master, DatabaseKind::Master);
    const auto attendanceBefore = contents(ctx.attendance, DatabaseKind::Attendance);
    const QStringList masterIndexes = indexNames(ctx.master);
    const QStringList attendanceIndexes = indexNames(ctx.attendance);

    // A later school year must not rewrite the term of the existing settings row.
    platform::Clock::set(QDateTime(QDate(2027, 9, 1), QTime(8, 0)));
    // Runs the same calls as a first set-up, master schema before installation data, on databases
    // that already hold everything.
    ASSERT_NO_THROW(common::schema::createSchema(ctx.master, DatabaseKind::Master));
    ASSERT_NO_THROW(common::schema::createSchema(ctx.attendance, DatabaseKind::Attendance));
    ASSERT_NO_THROW(common::schema::writeInstallationData(ctx.master));

    EXPECT_EQ(contents(ctx.master, DatabaseKind::Master), masterBefore);
    EXPECT_EQ(contents(ctx.attendance, DatabaseKind::Attendance), attendanceBefore);
    // Index lists are compared too, so a second run that dropped and recreated an index under
    // another name would fail.
    EXPECT_EQ(indexNames(ctx.master), masterIndexes);
    EXPECT_EQ(indexNames(ctx.attendance), attendanceIndexes);
}

TEST_P(SchemaTest, MissingInstallationRowsAreAddedBackAlone)
{
    // Removes question set 2 and every output pattern, then adds pattern 7, so the pattern table
    // is not empty when set-up runs.
    sql(ctx.master, "DELETE FROM 分析質問ファイル WHERE sm_kbn = ?", {2});
    sql(ctx.master, "DELETE FROM 外部出力パターン");
    sql(ctx.master, "INSERT INTO 外部出力パターン (pt_no, pt_name) VALUES (?, ?)", {7, "学年用"});
    const int sets = count(ctx.master, "SELECT COUNT(*) FROM 分析質問ファイル");

    common::schema::writeInstallationData(ctx.master);

    // Exactly one set comes back: set 2 is restored and the remaining sets are not duplicated.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 分析質問ファイル"), sets + 1);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 分析質問ファイル WHERE sm_kbn = ?", {2}), 1);
    // Pattern 1 is restored although the table already held pattern 7. Missing rows are therefore
    // added by key, not only into empty tables, and pattern 7 stays.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 外部出力パターン WHERE pt_no = ?", {1}), 1);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 外部出力パターン WHERE pt_no = ?", {7}), 1);
}

TEST_P(SchemaTest, InstallationDataIsPresent)
{
    ASSERT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 期"), 1);
    {
        QSqlQuery row = sql(ctx.master, "SELECT * FROM 期");
        ASSERT_TRUE(row.next());
        // The fixture's clock stands on 2026-06-15.
        EXPECT_EQ(platform::fieldText(row, "ksymd"), "2026/04/01");
        EXPECT_EQ(platform::fieldText(row, "keymd"), "2027/03/31");
        // These settings must be stored as empty text, not null.
        for (const char* empty : {"ip", "idpass", "Dir", "File", "yobin", "absentwatchhi"}) {
            EXPECT_FALSE(platform::field(row, empty).isNull()) << empty;
            EXPECT_EQ(platform::fieldText(row, empty), "") << empty;
        }
        EXPECT_EQ(platform::field(row, "risyu").toInt(), 0);
        EXPECT_EQ(platform::fieldText(row, "h1"), "学籍番号");
        EXPECT_EQ(platform::fieldText(row, "h2"), "氏名");
        EXPECT_FALSE(platform::fieldText(row, "h3").isEmpty());
    }

    ASSERT_EQ(count(ctx.master, "SELECT COUNT(*) FROM データフォーマット"), 1);
    {
        QSqlQuery row = sql(ctx.master, "SELECT * FROM データフォーマット");
        ASSERT_TRUE(row.next());
        EXPECT_EQ(platform::field(row, "ymd").toInt(), 1);
        EXPECT_EQ(platform::field(row, "gno").toInt(), 2);
        EXPECT_EQ(platform::field(row, "kamoku").toInt(), 3);
        EXPECT_EQ(platform::field(row, "uid").toInt(), 4);
    }

    {
        QSqlQuery sets = sql(ctx.master, "SELECT * FROM 分析質問ファイル ORDER BY sm_kbn");
        int expectedNumber = 1;
        while (sets.next()) {
            // Set numbers must run 1, 2, 3 and so on without gaps, each with five non-empty
            // questions.
            EXPECT_EQ(platform::field(sets, "sm_kbn").toInt(), expectedNumber++);
            for (int i = 1; i <= 5; ++i)
                EXPECT_FALSE(platform::fieldText(sets, QStringLiteral("sm_%1").arg(i)).isEmpty());
        }
        // expectedNumber ends one past the last set. A value of 3 or more therefore means at least
        // two sets.
        EXPECT_GE(expectedNumber, 3) << "at least two question sets";
    }

    {
        QSqlQuery pattern = sql(ctx.master, "SELECT * FROM 外部出力パターン WHERE pt_no = ?", {1});
        ASSERT_TRUE(pattern.next());
        EXPECT_EQ(platform::fieldText(pattern, "pt_name"), "標準");
        EXPECT_EQ(platform::fieldText(pattern, "pt_0"), "欠席");
        EXPECT_EQ(platform::fieldText(pattern, "pt_1"), "出席");
        for (const char* column : {"pt_2", "pt_3", "pt_4", "pt_h1", "pt_h2", "pt_h3"})
            EXPECT_FALSE(platform::fieldText(pattern, column).isEmpty()) << column;
        // Only one row may carry pattern number 1.
        EXPECT_FALSE(pattern.next());
    }

    ASSERT_EQ(count(ctx.master, "SELECT COUNT(*) FROM Periodlist"), 1);
    {
        QSqlQuery row = sql(ctx.master, "SELECT * FROM Periodlist");
        ASSERT_TRUE(row.next());
        QTime previousEnd(0, 0);
        for (int n = 1; n <= 6; ++n) {
            const QString start = platform::fieldText(row, QStringLiteral("FHM%1").arg(n));
            const QString end = platform::fieldText(row, QStringLiteral("THM%1").arg(n));
            // Each installed time is eight characters, hh:mm:ss. With 598 and 599, periods 1 to 6
            // are ascending and do not overlap, each starting no earlier than the previous one
            // ends.
            ASSERT_EQ(start.size(), 8) << "hh:mm:ss, period " << n;
            ASSERT_EQ(end.size(), 8) << "hh:mm:ss, period " << n;
            const auto startTime = platform::values::parseTime(start);
            const auto endTime = platform::values::parseTime(end);
            ASSERT_TRUE(startTime && endTime) << n;
            EXPECT_LT(*startTime, *endTime) << n;
            EXPECT_LE(previousEnd, *startTime) << n;
            previousEnd = *endTime;
        }
        // Only six periods are installed; the columns from FHM7 onward stay null.
        EXPECT_TRUE(platform::field(row, "FHM7").isNull());
        EXPECT_TRUE(platform::field(row, "THM14").isNull());
    }
    EXPECT_EQ(ctx.periods.end[1], QTime(9, 40)) << "the fixture loads the installed period times";
}

TEST_P(SchemaTest, TermIsTheSchoolYearOfToday)
{
    struct Case {
        QDate today;
        const char* start;
        const char* end;
    };
    // A school year runs from April 1 to March 31. Dates from January to March belong to the year
    // that began the previous April: 2027-01-01 falls in 2026/04/01 to 2027/03/31. The leap day
    // 2028-02-29 falls in 2027/04/01 to 2028/03/31.
    const Case cases[] = {
        {QDate(2026, 4, 1), "2026/04/01", "2027/03/31"},
        {QDate(2026, 12, 31), "2026/04/01", "2027/03/31"},
        {QDate(2027, 1, 1), "2026/04/01", "2027/03/31"},
        {QDate(2027, 3, 31), "2026/04/01", "2027/03/31"},
        {QDate(2028, 2, 29), "2027/04/01", "2028/03/31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        // The row is deleted first because writeInstallationData leaves an existing 期 row
        // untouched, as SecondRunChangesNothing shows.
        sql(ctx.master, "DELETE FROM 期");
        platform::Clock::set(QDateTime(c.today, QTime(12, 0)));
        common::schema::writeInstallationData(ctx.master);
        EXPECT_EQ(firstValue(ctx.master, "SELECT ksymd FROM 期", "ksymd").toString(), c.start);
        EXPECT_EQ(firstValue(ctx.master, "SELECT keymd FROM 期", "keymd").toString(), c.end);
    }
}

TEST_P(SchemaTest, JapaneseTextAndTrailingBlanksRoundTrip)
{
    // Mixes look-alike characters (a wave dash and a full-width tilde, two minus signs),
    // half-width katakana and a circled digit. Any conversion that folds one into another breaks
    // the equality.
    const QString name = QStringLiteral("髙橋 〜 ～ − － ｷｬﾝｾﾙ待ち①");
    // The trailing blank must survive, so the column must not trim or pad its text.
    const QString uid = QStringLiteral("04 A1 B2 C3 D4 E5 F6 07 ");
    sql(ctx.master, "INSERT INTO 学生マスター (Gno, gname, Guid) VALUES (?, ?, ?)", {"2024001", name, uid});
    EXPECT_EQ(firstValue(ctx.master, "SELECT gname FROM 学生マスター WHERE Gno = ?", "gname", {"2024001"}), name);
    // Looks the row up by the Japanese name, so the text must also match inside a WHERE
    // comparison, not only read back.
    EXPECT_EQ(firstValue(ctx.master, "SELECT Guid FROM 学生マスター WHERE gname = ?", "Guid", {name}), uid);

    // The CR LF line break and the brackets must come back unchanged.
    const QString note = QStringLiteral("一行目\r\n二行目「面談」");
    sql(ctx.attendance, "INSERT INTO 分析データ_MSG (Gno, ymd, taitol, msg) VALUES (?, ?, ?, ?)",
        {"2024001", "24/05/13", "進路相談", note});
    EXPECT_EQ(firstValue(ctx.attendance, "SELECT msg FROM 分析データ_MSG WHERE taitol = ?", "msg", {"進路相談"}),
              note);
}

TEST_P(SchemaTest, NullAndEmptyTextStayApart)
{
    sql(ctx.attendance,
        "INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Shantei, ShanteiN) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {"1", "24/05/13", 1, "K01", QString(""), 1, QString("")});
    // The second row binds null QVariants where the first bound empty strings, and no value at all
    // for Shantei.
    sql(ctx.attendance,
        "INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku, Stime, Shantei, ShanteiN) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {"2", "24/05/13", 1, "K01", QVariant(), QVariant(), QVariant()});
    // One row per query shows that '' is not stored as null and null is not stored as ''.
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE ShanteiN = ''"), 1);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE ShanteiN IS NULL"), 1);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Stime IS NULL"), 1);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ WHERE Shantei IS NULL"), 1);
}

TEST_P(SchemaTest, NamesMatchWithoutRegardToCase)
{
    // Column names are written in upper case here but read back below in other spellings.
    sql(ctx.master, "INSERT INTO 学生マスター (GNO, GNAME) VALUES (?, ?)", {"3001", "佐藤"});
    for (const char* column : {"gno", "Gno", "GNO"}) {
        SCOPED_TRACE(column);
        QSqlQuery query = sql(ctx.master, QStringLiteral("SELECT %1 FROM 学生マスター WHERE gname = ?").arg(column),
                              {"佐藤"});
        ASSERT_TRUE(query.next());
        // platform::field looks columns up without regard to case: both spellings give the same
        // value.
        EXPECT_EQ(platform::fieldText(query, "Gno"), "3001");
        EXPECT_EQ(platform::fieldText(query, "gno"), "3001");
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 分析データ_msg"), 0);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 分析データ_MSG"), 0);
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM subjlist"), 0);

    // Names beginning with a digit have one quoted spelling, whatever case the caller writes.
    EXPECT_EQ(sqlName("1jikmno"), "\"1jikmno\"");
    // Names beginning with a digit are quoted and lowercased, so "1JIKMNO" and "1jikmno" name one
    // column. Plain names stay unquoted; "order" is quoted because it is an SQL keyword.
    EXPECT_EQ(sqlName("1JIKMNO"), "\"1jikmno\"");
    EXPECT_EQ(sqlName("Gno"), "Gno");
    EXPECT_EQ(sqlName("学生マスター"), "学生マスター");
    EXPECT_EQ(sqlName("order"), "\"order\"");
    sql(ctx.master, QStringLiteral("INSERT INTO 時間割マスター (Kyoubi, %1) VALUES (?, ?)").arg(sqlName("1JIKMNO")),
        {2, "K01"});
    QSqlQuery timetable = sql(ctx.master, QStringLiteral("SELECT %1 FROM 時間割マスター").arg(sqlName("1jikmno")));
    ASSERT_TRUE(timetable.next());
    EXPECT_EQ(platform::fieldText(timetable, "1jikmno"), "K01");
    EXPECT_EQ(platform::fieldText(timetable, "1JIKMNO"), "K01");
}

TEST_P(SchemaTest, OnlyStudentAndSubjectKeysRefuseDuplicates)
{
    sql(ctx.master, "INSERT INTO 学生マスター (Gno) VALUES (?)", {"1001"});
    // Only the Gno of 学生マスター and the KMNO of Subjlist are unique; a second equal key must be
    // refused.
    expectRefused(ctx.master, "INSERT INTO 学生マスター (Gno) VALUES (?)", {"1001"});
    sql(ctx.master, "INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)", {"K01", "国語"});
    expectRefused(ctx.master, "INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)", {"K01", "数学"});
    // Codes differing only in case are different codes.
    sql(ctx.master, "INSERT INTO Subjlist (KMNO, KMNA) VALUES (?, ?)", {"k01", "数学"});

    // The registration import and a reverted lesson may repeat a key; the tables must take it.
    for (int i = 0; i < 2; ++i) {
        // Each pass inserts identical rows, so two passes leave two copies in each table.
        sql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku) VALUES (?, ?)", {"1001", "K01"});
        sql(ctx.attendance, "INSERT INTO 出席データ (Sgno, Sdate, Sjigen, Skamoku) VALUES (?, ?, ?, ?)",
            {"1001", "24/05/13", 1, "K01"});
        sql(ctx.attendance, "INSERT INTO 出席認証データ (Sgno, Sdate, Sjigen, Skamoku) VALUES (?, ?, ?, ?)",
            {"1001", "24/05/13", 1, "K01"});
        sql(ctx.master, "INSERT INTO ホルダー (fk_no, fk_folder) VALUES (?, ?)", {1, "/home/a.csv"});
    }
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 履修データ"), 2);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席データ"), 2);
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出席認証データ"), 2);
}

TEST_P(SchemaTest, NewRowsStartCountingFromZero)
{
    // jcnt is not given on insert. jcnt + 1 gives 1 only because jcnt starts at 0: a null jcnt
    // would stay null.
    sql(ctx.attendance, "INSERT INTO 科目別出欠状況データ (kamoku, kbn, Gno) VALUES (?, ?, ?)", {"K01", 0, ""});
    sql(ctx.attendance, "UPDATE 科目別出欠状況データ SET jcnt = jcnt + 1 WHERE kamoku = ?", {"K01"});
    QSqlQuery tally = sql(ctx.attendance, "SELECT * FROM 科目別出欠状況データ");
    ASSERT_TRUE(tally.next());
    EXPECT_EQ(platform::field(tally, "jcnt").toInt(), 1);
    // Counters left out of the insert must read 0, not null.
    EXPECT_FALSE(platform::field(tally, "scnt").isNull());
    EXPECT_EQ(platform::field(tally, "scnt").toInt(), 0);
    // An empty Gno is kept as '' and not turned into null.
    EXPECT_EQ(platform::fieldText(tally, "Gno"), "");
    EXPECT_FALSE(platform::field(tally, "Gno").isNull());

    sql(ctx.attendance, "INSERT INTO 分析データ_MSG (Gno, ymd) VALUES (?, ?)", {"1001", "24/05/13"});
    QSqlQuery note = sql(ctx.attendance, "SELECT * FROM 分析データ_MSG");
    ASSERT_TRUE(note.next());
    for (const char* column : {"a_kbn", "a1", "a2", "a3", "a4", "a5"}) {
        // Every counter of a new note row must start at 0 rather than null.
        EXPECT_FALSE(platform::field(note, column).isNull()) << column;
        EXPECT_EQ(platform::field(note, column).toInt(), 0) << column;
    }
}

TEST_P(SchemaTest, ValuesBindAcrossColumnKindsOnBothEngines)
{
    // A number bound into a text column and digits bound into a number column are stored alike on
    // both engines, so routines need not know which engine they run on.
    sql(ctx.master, QStringLiteral("INSERT INTO 時間割マスター (Kyoubi, %1) VALUES (?, ?)").arg(sqlName("2jikmno")),
        {QStringLiteral("3"), 0});
    // The text "3" bound into Kyoubi is found by the number 3. The number 0 bound into the text
    // column 2jikmno reads back as "0".
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM 時間割マスター WHERE Kyoubi = ?", {3}), 1);
    EXPECT_EQ(firstValue(ctx.master, QStringLiteral("SELECT %1 FROM 時間割マスター").arg(sqlName("2jikmno")),
                         "2jikmno")
                  .toString(),
              "0");

    sql(ctx.attendance, "INSERT INTO 出欠状況データ (gno, kamoku, Symd, S1, S2, SGsur) VALUES (?, ?, ?, ?, ?, ?)",
        {"1001", "99995", "24/05/01", QStringLiteral("2"), 0, 0});
    // The text "2" bound into S1 compares equal to the number 2.
    EXPECT_EQ(count(ctx.attendance, "SELECT COUNT(*) FROM 出欠状況データ WHERE S1 = ? AND S2 = ?", {2, 0}), 1);
    EXPECT_EQ(firstValue(ctx.attendance, "SELECT SGsur FROM 出欠状況データ", "SGsur").toString(), "0");

    // Scores and lesson counts take fractions.
    sql(ctx.attendance, "INSERT INTO 履修データ (Gno, Kamoku, seiseki) VALUES (?, ?, ?)", {"1001", "K01", "72.5"});
    // seiseki bound as the text "72.5" must read back as the fraction 72.5, not as a whole number.
    EXPECT_DOUBLE_EQ(firstValue(ctx.attendance, "SELECT seiseki FROM 履修データ", "seiseki").toDouble(), 72.5);
}

TEST_P(SchemaTest, TextIsOrderedCodeUnitByCodeUnit)
{
    for (const char* code : {"a01", "B01", "99990", "1001", "あ"})
        sql(ctx.master, "INSERT INTO Subjlist (KMNO) VALUES (?)", {QString::fromUtf8(code)});
    QSqlQuery query = sql(ctx.master, "SELECT KMNO FROM Subjlist ORDER BY KMNO");
    QStringList order;
    while (query.next())
        order << query.value(0).toString();
    // Text is ordered by code unit, not by number or locale. "1001" comes before "99990" because
    // '1' < '9'. Upper case comes before lower case, so "B01" precedes "a01", and hiragana comes
    // last.
    EXPECT_EQ(order, QStringList({"1001", "99990", "B01", "a01", "あ"}));
    // Three codes sort below "a": 1001, 99990 and B01.
    EXPECT_EQ(count(ctx.master, "SELECT COUNT(*) FROM Subjlist WHERE KMNO < ?", {"a"}), 3);
}

VELMORA_ON_BOTH_ENGINES(SchemaTest);

} // namespace
