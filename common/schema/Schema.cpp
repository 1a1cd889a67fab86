#include "Schema.h"
#include "Names.h"

#include "platform/Database.h"

#include <QSet>

namespace common::schema {

namespace {

namespace col = common::col;
namespace table = common::table;

using platform::ColumnType;

constexpr int kWindowDays = 31;     // S1..S31 of the day windows
constexpr int kLessonSlots = 50;    // shuseki1..50 / jigen1..50 of the lesson tallies
constexpr int kPeriodColumns = 14;  // FHM1..14 / THM1..14 of the period times
constexpr int kTimetablePeriods = 6;

ColumnDef text(const QString& name)
{
    return {name, ColumnType::Text, {}};
}

ColumnDef integer(const QString& name, const QString& defaultValue = {})
{
    return {name, ColumnType::Integer, defaultValue};
}

ColumnDef real(const QString& name)
{
    return {name, ColumnType::Real, {}};
}

void addNumbered(std::vector<ColumnDef>& columns, const QString& prefix, int count, ColumnType type,
                 const QString& suffix = {})
{
    for (int i = 1; i <= count; ++i)
        columns.push_back({prefix + QString::number(i) + suffix, type, {}});
}

// The four columns every attendance record of one lesson starts with.
std::vector<ColumnDef> lessonKey(const QString& cardColumn)
{
    return {text(cardColumn), text(col::Sdate), integer(col::Sjigen),
            text(col::Skamoku)};
}

std::vector<TableDef> buildTables()
{
    const auto M = DatabaseKind::Master;
    const auto A = DatabaseKind::Attendance;
    std::vector<TableDef> t;

    // ---- master database ----

    // Term dates and the threshold stay text: they are stored exactly as typed.
    t.push_back({table::kTermSettings, M,
                 {text(col::ksymd), text(col::keymd), text(col::ip), text(col::idpass), text(col::Dir), text(col::File),
                  integer(col::risyu), text(col::yobin), text(col::absentwatchhi), text(col::h1), text(col::h2), text(col::h3)},
                 {}});

    t.push_back({table::kFolderSlots, M,
                 {integer(col::fk_no), text(col::fk_folder)},
                 {{QStringLiteral("ix_folder_slot"), {"fk_no"}, false}}});

    // Lesson counts are typed by hand and may carry a fraction; a real column takes both.
    t.push_back({table::kSubjects, M,
                 {text(col::KMNO), text(col::KMNA), real(col::KMtani), real(col::KMsaitei)},
                 {{QStringLiteral("ix_subject_code"), {"KMNO"}, true}}});

    t.push_back({table::kStudents, M,
                 {text(col::Gno), text(col::gname), text(col::gkna), text(col::yobi1), text(col::mailadd), text(col::mailaddo1),
                  text(col::mailaddo2), text(col::gakunen), text(col::gakubucd), text(col::gakkacd), text(col::Guid)},
                 {{QStringLiteral("ix_student_no"), {"Gno"}, true}}});

    {
        TableDef timetable{table::kTimetable, M, {integer(col::Kyoubi)}, {}};
        addNumbered(timetable.columns, QString(), kTimetablePeriods, ColumnType::Text, QStringLiteral("jikmno"));
        timetable.columns.push_back(text(col::Kno));
        timetable.columns.push_back(text(col::Kname));
        t.push_back(std::move(timetable));
    }

    {
        // Times of day as "hh:mm:ss" text: neither engine shares a time type with the other.
        TableDef periods{table::kPeriodTimes, M, {}, {}};
        addNumbered(periods.columns, QStringLiteral("FHM"), kPeriodColumns, ColumnType::Text);
        addNumbered(periods.columns, QStringLiteral("THM"), kPeriodColumns, ColumnType::Text);
        t.push_back(std::move(periods));
    }

    t.push_back({table::kReaderFormat, M,
                 {integer(col::ymd), integer(col::gno), integer(col::kamoku), integer(col::uid)},
                 {}});

    // The day as "yyyy/mm/dd" text, so that it sorts and compares as a date on both engines.
    t.push_back({table::kCalendar, M,
                 {text(col::ymd), integer(col::YOUBI), integer(col::KADO)},
                 {{QStringLiteral("ix_calendar_day"), {"ymd"}, false}}});

    {
        TableDef questions{table::kQuestionSets, M, {integer(col::sm_kbn)}, {}};
        addNumbered(questions.columns, QStringLiteral("sm_"), 5, ColumnType::Text);
        t.push_back(std::move(questions));
    }

    t.push_back({table::kOutputPatterns, M,
                 {integer(col::pt_no), text(col::pt_name), text("pt_0"), text("pt_1"), text("pt_2"), text("pt_3"),
                  text("pt_4"), text("pt_h1"), text("pt_h2"), text("pt_h3")},
                 {}});

    // ---- attendance database ----

    // Raw touches: one row per card and lesson, kept so by its writers, which look the row up before they
    // add one (the recording routine adds a touch to it, a reverted lesson is merged into it); the index
    // itself does not refuse a second row.
    {
        TableDef raw{table::kRawAttendance, A, lessonKey(col::Sgno), {}};
        raw.columns.insert(raw.columns.end(), {text(col::Stime), text(col::Etime), integer(col::Shantei),
                                               text(col::ShanteiN), text(col::Stno)});
        raw.indexes = {{QStringLiteral("ix_raw_lesson"), {"Sdate", "Sjigen", "Skamoku", "Sgno"}, false}};
        t.push_back(std::move(raw));
    }

    {
        TableDef auth{table::kAttendance, A, lessonKey(col::Sgno), {}};
        auth.columns.insert(auth.columns.end(), {text(col::Stime), text(col::Etime), integer(col::Shantei),
                                                 text(col::ShanteiN), text(col::Sgyo)});
        // ix_auth_lesson answers every look-up by lesson and by card within a lesson; ix_auth_subject hands the
        // statistics rebuild every row it reads in subject and lesson order from the index alone, without
        // sorting or visiting the whole history. No statement looks rows up by card alone, so there is no
        // index on Sgno by itself: each lesson's new rows would land on a hundred scattered pages of it, and
        // writing those pages was more than half of what an authentication wrote to the database file.
        auth.indexes = {{QStringLiteral("ix_auth_lesson"), {"Sdate", "Sjigen", "Skamoku", "Sgno"}, false},
                        {QStringLiteral("ix_auth_subject"), {"Skamoku", "Sdate", "Sjigen", "Sgno", "Shantei"}, false}};
        t.push_back(std::move(auth));
    }

    {
        TableDef manual{table::kManualAttendance, A, lessonKey(col::SGno), {}};
        manual.columns.insert(manual.columns.end(), {integer(col::Shantei), text(col::ShanteiN), text(col::Stime),
                                                     text(col::Etime)});
        t.push_back(std::move(manual));
    }

    // The registration import takes its file as it is, duplicates included.
    t.push_back({table::kRegistrations, A,
                 {text(col::Gno), text(col::Kamoku), real(col::seiseki)},
                 {{QStringLiteral("ix_registration_student"), {"Gno", "Kamoku"}, false},
                  {QStringLiteral("ix_registration_subject"), {"Kamoku"}, false}}});

    {
        // Day cells hold codes and counts; an empty cell is Null.
        TableDef window{table::kStudentWindows, A, {text(col::gno), text(col::kamoku), text(col::Symd)}, {}};
        addNumbered(window.columns, QStringLiteral("S"), kWindowDays, ColumnType::Integer);
        window.columns.push_back(text(col::SGsur));
        window.columns.push_back(integer(col::renzoku));
        // ix_window_subject_rows answers the look-ups by subject alone (the window start of a subject's first
        // row, read for every lesson authenticated), which would otherwise scan the whole table: a cost per
        // lesson that grows with the school. Only where an update rewrites just the indexes whose columns it
        // changes (platform::updatesSpareUntouchedIndexes), as the day cells are in none; where each row
        // version takes an entry in every index, that measured more than the scan saves.
        window.indexes = {{QStringLiteral("ix_window_student"), {"gno", "kamoku"}, false},
                          {QStringLiteral("ix_window_subject_rows"), {"kamoku"}, false, true}};
        t.push_back(std::move(window));
    }

    {
        TableDef subjectWindow{table::kSubjectWindows, A, {text(col::Jkamoku), text(col::Symd)}, {}};
        addNumbered(subjectWindow.columns, QStringLiteral("S"), kWindowDays, ColumnType::Integer);
        subjectWindow.columns.push_back(text(col::SGsur));
        subjectWindow.indexes = {{QStringLiteral("ix_window_subject"), {"Jkamoku"}, false}};
        t.push_back(std::move(subjectWindow));
    }

    {
        // New rows must start counting from 0, whichever routine adds them.
        TableDef tally{table::kLessonTallies, A,
                       {text(col::kamoku), integer(col::kbn), text(col::Gno)}, {}};
        addNumbered(tally.columns, QStringLiteral("shuseki"), kLessonSlots, ColumnType::Text);
        addNumbered(tally.columns, QStringLiteral("jigen"), kLessonSlots, ColumnType::Integer);
        tally.columns.push_back(integer(col::jcnt, QStringLiteral("0")));
        tally.columns.push_back(integer(col::scnt, QStringLiteral("0")));
        tally.indexes = {{QStringLiteral("ix_tally_key"), {"kamoku", "kbn", "Gno"}, false}};
        t.push_back(std::move(tally));
    }

    // What the reader intake has stored last from each place (Fsource: a reader, a terminal's folder): the
    // first Fbytes bytes of the file, whose SHA-256 is Fdigest. Written in the transaction that stores the
    // lines, so a file read again after a crash or a failed deletion gives only its lines after those,
    // whatever its name is now.
    t.push_back({table::kTakenReaderFiles, A,
                 {text(col::Fsource), integer(col::Fbytes), text(col::Fdigest)},
                 {{QStringLiteral("ix_taken_source"), {"Fsource"}, false}}});

    {
        // A note saved without a question set keeps "no set, unanswered".
        TableDef notes{table::kCounselNotes, A,
                       {text(col::Gno), text(col::ymd), text(col::taitol), text(col::msg), integer(col::a_kbn, "0")}, {}};
        for (int i = 1; i <= 5; ++i)
            notes.columns.push_back(integer(QStringLiteral("a") + QString::number(i), QStringLiteral("0")));
        notes.indexes = {{QStringLiteral("ix_counsel_day"), {"Gno", "ymd"}, false}};
        t.push_back(std::move(notes));
    }

    return t;
}

// Words either engine refuses as a bare identifier.
const QSet<QString>& reservedWords()
{
    static const QSet<QString> words = {
        "abort", "all", "analyse", "analyze", "and", "any", "array", "as", "asc", "asymmetric", "autoincrement",
        "between", "both", "by", "case", "cast", "check", "collate", "column", "commit", "constraint", "create",
        "cross", "current_catalog", "current_date", "current_role", "current_time", "current_timestamp",
        "current_user", "default", "deferrable", "delete", "desc", "distinct", "do", "drop", "else", "end",
        "escape", "except", "exists", "false", "fetch", "for", "foreign", "from", "full", "grant", "group",
        "having", "in", "index", "initially", "inner", "insert", "intersect", "into", "is", "isnull", "join",
        "lateral", "leading", "left", "like", "limit", "localtime", "localtimestamp", "natural", "not",
        "notnull", "null", "offset", "on", "only", "or", "order", "outer", "placing", "primary", "references",
        "returning", "right", "select", "session_user", "set", "some", "symmetric", "table", "then", "to",
        "trailing", "transaction", "true", "union", "unique", "update", "user", "using", "values", "variadic",
        "when", "where", "window", "with"};
    return words;
}

QString columnSql(const ColumnDef& column, const QSqlDatabase& db)
{
    QString sql = sqlName(column.name) + QLatin1Char(' ') + platform::columnDefinitionType(db, column.type);
    if (!column.defaultValue.isEmpty())
        sql += QStringLiteral(" DEFAULT ") + column.defaultValue;
    return sql;
}

QString createTableSql(const TableDef& table, const QSqlDatabase& db)
{
    QStringList columns;
    for (const ColumnDef& column : table.columns)
        columns << columnSql(column, db);
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(sqlName(table.name), columns.join(", "));
}

QString createIndexSql(const TableDef& table, const IndexDef& index)
{
    QStringList columns;
    for (const QString& column : index.columns)
        columns << sqlName(column);
    return QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
        .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(), sqlName(index.name), sqlName(table.name),
             columns.join(", "));
}

} // namespace

const std::vector<TableDef>& tables()
{
    static const std::vector<TableDef> all = buildTables();
    return all;
}

const TableDef* findTable(const QString& name)
{
    for (const TableDef& table : tables())
        if (table.name.compare(name, Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

QString sqlName(const QString& name)
{
    const bool startsWithDigit = !name.isEmpty() && name.at(0).isDigit();
    if (startsWithDigit || reservedWords().contains(name.toLower()))
        return QLatin1Char('"') + name.toLower() + QLatin1Char('"');
    return name;
}

void createSchema(const QSqlDatabase& db, DatabaseKind kind)
{
    const bool allIndexes = platform::updatesSpareUntouchedIndexes(db);
    platform::SqlTransaction transaction(db);
    for (const TableDef& table : tables()) {
        if (table.database != kind)
            continue;
        platform::runSql(db, createTableSql(table, db));
        for (const IndexDef& index : table.indexes)
            if (!index.whereUpdatesSpareIt || allIndexes)
                platform::runSql(db, createIndexSql(table, index));
    }
    transaction.commit();
}

} // namespace common::schema
