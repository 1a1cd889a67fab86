#include "NativeStatements.h"

#include "EngineHandles.h"
#include "Failure.h"
#include "Values.h"

#include <QByteArray>
#include <QSqlError>
#include <QStringEncoder>
#include <algorithm>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace platform {

namespace {

// NULL as Qt's drivers bind it: a null QVariant, and a null text or byte array inside one.
bool isNullValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString*>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray*>(value.constData())->isNull();
    default:
        return false;
    }
}

// ---- SQLite ------------------------------------------------------------------------------------------

[[noreturn]] void throwSqlite(sqlite3* db, int rc)
{
    const int code = sqlite3_extended_errcode(db) != 0 ? sqlite3_extended_errcode(db) : rc;
    throw Failure(describeSqlError(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(db)),
                                             QSqlError::StatementError, QString::number(code))));
}

sqlite3_stmt* prepareSqlite(sqlite3* db, const QByteArray& text)
{
    sqlite3_stmt* statement = nullptr;
    const int rc = sqlite3_prepare_v3(db, text.constData(), static_cast<int>(text.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, nullptr);
    if (rc != SQLITE_OK)
        throwSqlite(db, rc);
    return statement;
}

// Statements prepared on a connection are kept for the next unit of work that runs the same text: the main
// road runs the same few dozen statements for every lesson, and compiling them cost more than running them.
// A statement in use is taken out of the cache, so two readers of one text each get their own.
//
// Qt's statements on the connection are left as they are: SQLite runs statements side by side on one
// connection, so a Qt read still open goes on with its next row after native work, as it does after a Qt
// statement. (Resetting it would not end it: Qt's next step would run it again from its first row.)
struct PreparedOnConnection {
    std::unordered_map<QByteArray, std::vector<sqlite3_stmt*>> idle;
};

std::unordered_map<sqlite3*, PreparedOnConnection>& sqliteCache()
{
    // Never destroyed: statements left at exit go with their connections.
    static auto* cache = new std::unordered_map<sqlite3*, PreparedOnConnection>();
    return *cache;
}

sqlite3_stmt* takeStatement(sqlite3* db, const QString& sql)
{
    const QByteArray text = sql.toUtf8();
    std::vector<sqlite3_stmt*>& idle = sqliteCache()[db].idle[text];
    if (idle.empty())
        return prepareSqlite(db, text);
    sqlite3_stmt* statement = idle.back();
    idle.pop_back();
    return statement;
}

void giveBack(sqlite3* db, sqlite3_stmt* statement)
{
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    const auto connection = sqliteCache().find(db);
    if (connection == sqliteCache().end()) {
        sqlite3_finalize(statement);
        return;
    }
    connection->second.idle[QByteArray(sqlite3_sql(statement))].push_back(statement);
}

// Binds a statement's parameters. Texts are converted into buffers kept for the statement's life and
// bound without a copy of SQLite's own: thousands of rows go through one statement, and a conversion and
// a copy, each with its allocation, per text cost more than SQLite's work on the row. A buffer is only
// written again when its parameter is bound again, and the statement's bindings are cleared before the
// buffers go (giveBack).
class SqliteBindings {
public:
    void bind(sqlite3* db, sqlite3_stmt* statement, const QVariantList& values)
    {
        if (values.size() != sqlite3_bind_parameter_count(statement))
            throw Failure(QStringLiteral("データベースエラー: 値の数が文の?の数と合いません"));
        if (m_texts.size() < static_cast<size_t>(values.size()))
            m_texts.resize(values.size());
        for (int i = 0; i < values.size(); ++i) {
            const QVariant& value = values[i];
            int rc = SQLITE_OK;
            if (isNullValue(value)) {
                rc = sqlite3_bind_null(statement, i + 1);
            } else {
                switch (value.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::Short:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(statement, i + 1, value.toLongLong());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(statement, i + 1, value.toDouble());
                    break;
                case QMetaType::QString:
                    rc = bindText(statement, i, *static_cast<const QString*>(value.constData()));
                    break;
                default:
                    rc = bindText(statement, i, value.toString());
                }
            }
            if (rc != SQLITE_OK)
                throwSqlite(db, rc);
        }
    }

private:
    // UTF-8, the databases' own encoding: SQLite would otherwise convert every UTF-16 value itself.
    int bindText(sqlite3_stmt* statement, int index, QStringView text)
    {
        std::vector<char>& buffer = m_texts[index];
        const auto room = static_cast<size_t>(m_utf8.requiredSpace(text.size())) + 1;
        if (buffer.size() < room)
            buffer.resize(room);
        const char* end = m_utf8.appendToBuffer(buffer.data(), text);
        return sqlite3_bind_text(statement, index + 1, buffer.data(), static_cast<int>(end - buffer.data()),
                                 SQLITE_STATIC);
    }

    std::vector<std::vector<char>> m_texts; // by parameter
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
};

// ---- PostgreSQL --------------------------------------------------------------------------------------

[[noreturn]] void throwPostgres(PGconn* db, const PGresult* result)
{
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const char* message = result ? PQresultErrorMessage(result) : nullptr;
    const QString text = QString::fromUtf8(message && *message ? message : PQerrorMessage(db));
    throw Failure(describeSqlError(
        QSqlError(QString(), text, QSqlError::StatementError, state ? QString::fromLatin1(state) : QString())));
}

// After a round trip: throws for the first refusal (and frees it), or when not everything was sent or the
// connection broke.
void throwIfRefused(PGconn* db, PGresult* failure, bool sent)
{
    if (failure) {
        const std::unique_ptr<PGresult, void (*)(PGresult*)> held(failure, PQclear);
        throwPostgres(db, failure);
    }
    if (!sent || PQstatus(db) == CONNECTION_BAD)
        throwPostgres(db, nullptr);
}

// A statement's result that is not the one expected (or none at all): frees it and throws its reason.
[[noreturn]] void throwForResult(PGconn* db, PGresult* result)
{
    throwIfRefused(db, result, result != nullptr);
    throwPostgres(db, nullptr);
}

// "?" placeholders become $1, $2, … (none inside quoted text or names).
QByteArray numberedPlaceholders(const QString& sql, int& count)
{
    QString out;
    out.reserve(sql.size() + 16);
    QChar quote;
    count = 0;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'?') {
            out += QLatin1Char('$') + QString::number(++count);
            continue;
        }
        out += c;
    }
    return out.toUtf8();
}

// One value in the text form of the protocol; a null QByteArray is NULL.
QByteArray postgresText(const QVariant& value)
{
    if (isNullValue(value))
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QByteArrayLiteral("1") : QByteArrayLiteral("0");
    case QMetaType::Double:
        return QByteArray::number(value.toDouble(), 'g', 17);
    default: {
        QByteArray text = value.toString().toUtf8();
        if (text.isNull())
            text = QByteArray(""); // empty text, not NULL
        return text;
    }
    }
}

// The parameter array libpq takes: a null pointer for NULL.
std::vector<const char*> parameterPointers(const std::vector<QByteArray>& texts)
{
    std::vector<const char*> pointers(texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        pointers[i] = texts[i].isNull() ? nullptr : texts[i].constData();
    return pointers;
}

// The connection must be free for work of ours: it runs one statement at a time. Qt's driver leaves the end
// of a statement's results unread until its own next statement, and a read that was finished early or is
// still being read keeps its remaining rows on the wire: those are taken here, as Qt's driver itself does
// before its next statement. The Qt read is then over: its next() returns false (libpq has no result left
// for it), never a row of ours.
void requireIdle(PGconn* db)
{
    while (PQtransactionStatus(db) == PQTRANS_ACTIVE || PQisBusy(db)) {
        PGresult* left = PQgetResult(db); // waits for the server's end of the statement
        if (!left) {
            if (PQtransactionStatus(db) == PQTRANS_ACTIVE)
                throw Failure(QStringLiteral("データベースエラー: 前の問い合わせが終わっていません"));
            break;
        }
        PQclear(left);
    }
}

// Statements run again on a connection are prepared there under a name of ours and run by that name: the
// main road runs the same few dozen statements for every lesson and every reader file, and the server
// spent more on parsing and planning each one afresh than on running it. A text run once stays unnamed, so
// statements made for one occasion take no room on the server; past kMaxPreparedTexts, new texts stay
// unnamed too. Prepared statements last as long as the server's session: an entry made for an earlier
// session behind the same handle (another backend process) is forgotten, and every close of ours forgets
// the connection's (finalizeNativeStatements).
constexpr int kMaxPreparedTexts = 400;

struct PreparedOnServer {
    int backend = 0; // the server process the names were prepared in
    std::unordered_map<QByteArray, QByteArray> names; // text -> name; an empty name: run once so far
    qulonglong made = 0;
};

std::unordered_map<PGconn*, PreparedOnServer>& postgresCache()
{
    static auto* cache = new std::unordered_map<PGconn*, PreparedOnServer>();
    return *cache;
}

// The name to run text by, prepared now if this is its second run; empty: run it unnamed.
QByteArray preparedName(PGconn* db, const QByteArray& text, int parameters)
{
    PreparedOnServer& prepared = postgresCache()[db];
    const int backend = PQbackendPID(db);
    if (prepared.backend != backend) {
        prepared = PreparedOnServer{};
        prepared.backend = backend;
    }
    const auto [found, first] = prepared.names.try_emplace(text);
    if (first) {
        if (prepared.names.size() > size_t(kMaxPreparedTexts))
            prepared.names.erase(found);
        return {};
    }
    if (!found->second.isEmpty())
        return found->second;
    const QByteArray name = "velmora_" + QByteArray::number(++prepared.made);
    PGresult* result = PQprepare(db, name.constData(), text.constData(), parameters, nullptr);
    if (PQresultStatus(result) != PGRES_COMMAND_OK)
        throwForResult(db, result);
    PQclear(result);
    found->second = name;
    return name;
}

// Runs text with these parameters, by its prepared name when it has one, and waits for the result.
PGresult* execute(PGconn* db, const QByteArray& text, int parameters, const char* const* values)
{
    const QByteArray name = preparedName(db, text, parameters);
    if (name.isEmpty())
        return PQexecParams(db, text.constData(), parameters, nullptr, values, nullptr, nullptr, 0);
    return PQexecPrepared(db, name.constData(), parameters, values, nullptr, nullptr, 0);
}

constexpr int kRowsPerRoundTrip = 500;

// "?, ?, …"
QString placeholders(qsizetype count) { return QStringList(count, QStringLiteral("?")).join(QStringLiteral(", ")); }

} // namespace

void appendArrayElement(QByteArray& out, const QByteArray& text)
{
    if (text.isNull()) {
        out += "NULL";
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
}

QString insertSql(const QString& table, const QStringList& columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, columns.join(QStringLiteral(", ")), placeholders(columns.size()));
}

QString updateByKeySql(const QString& table, const QStringList& columns, const QStringList& keyColumns,
                       const QString& condition)
{
    QStringList assignments;
    for (const QString& column : columns)
        assignments << column + QStringLiteral(" = ?");
    QStringList conditions;
    for (const QString& key : keyColumns)
        conditions << key + QStringLiteral(" = ?");
    if (!condition.isEmpty())
        conditions << condition;
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(table, assignments.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND ")));
}

QString textInList(const QSqlDatabase& db, const QString& column, const QStringList& texts, QVariantList& values)
{
    if (!postgresHandle(db)) {
        for (const QString& text : texts)
            values << text;
        return QStringLiteral("%1 IN (%2)").arg(column, placeholders(texts.size()));
    }
    QByteArray array = "{";
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0)
            array += ',';
        appendArrayElement(array, texts[i].isNull() ? QByteArray() : texts[i].toUtf8());
    }
    array += '}';
    values << QString::fromUtf8(array);
    // The cast keeps the sub-select a value (not "= ANY (subquery)"); behind it the server plans without
    // counting the texts, and takes them through the index.
    return QStringLiteral("%1 = ANY((SELECT ?::TEXT[])::TEXT[])").arg(column);
}

// ---- BulkStatement -----------------------------------------------------------------------------------

class BulkStatement::Engine {
public:
    virtual ~Engine() = default;
    virtual void add(const QVariantList& values) = 0;
    virtual void flush() = 0;
    qint64 changed = 0;
};

namespace {

class SqliteBulk final : public BulkStatement::Engine {
public:
    SqliteBulk(sqlite3* db, const QString& sql) : m_db(db), m_statement(takeStatement(db, sql)) {}
    ~SqliteBulk() override { giveBack(m_db, m_statement); }

    void add(const QVariantList& values) override
    {
        m_bindings.bind(m_db, m_statement, values);
        const int rc = sqlite3_step(m_statement);
        sqlite3_reset(m_statement);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throwSqlite(m_db, rc);
        changed += sqlite3_changes(m_db);
    }
    void flush() override {}

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    SqliteBindings m_bindings;
};

class PostgresBulk final : public BulkStatement::Engine {
public:
    PostgresBulk(PGconn* db, const QString& sql) : m_db(db), m_sql(numberedPlaceholders(sql, m_parameters)) {}

    void add(const QVariantList& values) override
    {
        if (values.size() != m_parameters)
            throw Failure(QStringLiteral("データベースエラー: 値の数が文の?の数と合いません"));
        for (const QVariant& value : values)
            m_pending.push_back(postgresText(value));
        if (++m_rows == kRowsPerRoundTrip)
            flush();
    }

    // The statement is parsed once per round trip (or was prepared before), then run for every row; one
    // sync ends the pipeline.
    void flush() override
    {
        if (m_rows == 0)
            return;
        requireIdle(m_db);
        const QByteArray name = preparedName(m_db, m_sql, m_parameters);
        if (PQenterPipelineMode(m_db) != 1)
            throwPostgres(m_db, nullptr);
        const std::vector<const char*> pointers = parameterPointers(m_pending);
        bool sent = !name.isEmpty() || PQsendPrepare(m_db, "", m_sql.constData(), m_parameters, nullptr) == 1;
        for (int row = 0; sent && row < m_rows; ++row)
            sent = PQsendQueryPrepared(m_db, name.constData(), m_parameters,
                                       pointers.data() + size_t(row) * m_parameters, nullptr, nullptr, 0) == 1;
        sent = sent && PQpipelineSync(m_db) == 1;
        m_pending.clear();
        m_rows = 0;
        collect(sent);
    }

private:
    // Reads every result up to the sync, keeping the first refusal, then leaves pipeline mode.
    void collect(bool sent)
    {
        PGresult* failure = nullptr;
        int emptyReads = 0;
        for (;;) {
            PGresult* result = PQgetResult(m_db);
            if (!result) {
                // Each query's results end with a null; a connection that broke gives nothing more.
                if (PQstatus(m_db) == CONNECTION_BAD || ++emptyReads > kRowsPerRoundTrip + 2)
                    break;
                continue;
            }
            emptyReads = 0;
            const ExecStatusType status = PQresultStatus(result);
            if (status == PGRES_PIPELINE_SYNC) {
                PQclear(result);
                break;
            }
            if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
                const char* tuples = PQcmdTuples(result);
                if (tuples && *tuples)
                    changed += QByteArray(tuples).toLongLong();
                PQclear(result);
            } else if (status == PGRES_PIPELINE_ABORTED || failure) {
                PQclear(result);
            } else {
                failure = result;
            }
        }
        PQexitPipelineMode(m_db);
        throwIfRefused(m_db, failure, sent);
    }

    PGconn* m_db;
    int m_parameters = 0;
    QByteArray m_sql;
    std::vector<QByteArray> m_pending;
    int m_rows = 0;
};

std::unique_ptr<BulkStatement::Engine> bulkEngine(const QSqlDatabase& db, const QString& sql)
{
    if (sqlite3* lite = sqliteHandle(db))
        return std::make_unique<SqliteBulk>(lite, sql);
    if (PGconn* pg = postgresHandle(db))
        return std::make_unique<PostgresBulk>(pg, sql);
    throw Failure(QStringLiteral("データベースが開いていません"));
}

} // namespace

BulkStatement::BulkStatement(const QSqlDatabase& db, const QString& sql) : m_engine(bulkEngine(db, sql)) {}
BulkStatement::~BulkStatement() = default;
void BulkStatement::add(const QVariantList& values) { m_engine->add(values); }
void BulkStatement::flush() { m_engine->flush(); }
qint64 BulkStatement::rowsChanged() const { return m_engine->changed; }

// ---- BulkUpdate --------------------------------------------------------------------------------------

class BulkUpdate::Engine {
public:
    virtual ~Engine() = default;
    virtual void add(const QVariantList& values) = 0;
    virtual void flush() = 0;
    virtual qint64 changed() const = 0;
};

namespace {

QStringList namesOf(const std::vector<BulkUpdate::Column>& columns)
{
    QStringList names;
    for (const BulkUpdate::Column& column : columns)
        names << column.name;
    return names;
}

class SqliteUpdate final : public BulkUpdate::Engine {
public:
    SqliteUpdate(const QSqlDatabase& db, const QString& sql) : m_statement(db, sql) {}
    void add(const QVariantList& values) override { m_statement.add(values); }
    void flush() override { m_statement.flush(); }
    qint64 changed() const override { return m_statement.rowsChanged(); }

private:
    BulkStatement m_statement;
};

constexpr int kRowsPerUpdate = 1000;

// UPDATE t AS u SET a = v.p1, … FROM unnest((SELECT $1::type[]), …) AS v(p1, …) WHERE u.k = v.pk AND …
// Each column's values go as one array. Behind a sub-select the server cannot count the rows while it
// plans, and looks each one up by the key's index; with the count known (or with a VALUES list) it hashes
// the rows and scans the whole table instead, which for a few hundred rows of a table of thousands costs
// twice as much. One statement text per table and columns, however many rows it carries.
class PostgresUpdate final : public BulkUpdate::Engine {
public:
    PostgresUpdate(PGconn* db, const QString& table, const std::vector<BulkUpdate::Column>& setColumns,
                   const std::vector<BulkUpdate::Column>& keyColumns)
        : m_db(db), m_width(static_cast<int>(setColumns.size() + keyColumns.size())),
          m_keys(static_cast<int>(keyColumns.size())), m_arrays(size_t(m_width))
    {
        QStringList assignments;
        QStringList arrays;
        QStringList names;
        int position = 0;
        const auto addArray = [&](const BulkUpdate::Column& column) {
            ++position;
            arrays << QStringLiteral("(SELECT $%1::%2[])")
                          .arg(position)
                          .arg(columnTypeName(column.type, platform::Engine::PostgreSQL));
            names << QStringLiteral("p%1").arg(position);
        };
        for (const BulkUpdate::Column& column : setColumns) {
            addArray(column);
            assignments << QStringLiteral("%1 = v.p%2").arg(column.name).arg(position);
        }
        QStringList conditions;
        for (const BulkUpdate::Column& column : keyColumns) {
            addArray(column);
            conditions << QStringLiteral("u.%1 = v.p%2").arg(column.name).arg(position);
        }
        m_sql = QStringLiteral("UPDATE %1 AS u SET %2 FROM unnest(%3) AS v(%4) WHERE %5")
                    .arg(table, assignments.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                         names.join(QStringLiteral(", ")), conditions.join(QStringLiteral(" AND ")))
                    .toUtf8();
    }

    void add(const QVariantList& values) override
    {
        if (values.size() != m_width)
            throw Failure(QStringLiteral("データベースエラー: 値の数が列の数と合いません"));
        std::vector<QByteArray> texts;
        texts.reserve(values.size());
        for (const QVariant& value : values)
            texts.push_back(postgresText(value));
        // A key given again waits for the rows before it: the statement would leave it to chance which one
        // the server takes.
        QByteArray key;
        bool nullKey = false;
        for (int i = m_width - m_keys; i < m_width; ++i) {
            nullKey = nullKey || texts[i].isNull();
            key += texts[i];
            key += '\0';
        }
        if (!nullKey && !m_pendingKeys.insert(key).second) {
            flush();
            m_pendingKeys.insert(key);
        }
        for (int i = 0; i < m_width; ++i) {
            QByteArray& array = m_arrays[size_t(i)];
            array += m_rows == 0 ? '{' : ',';
            appendArrayElement(array, texts[size_t(i)]);
        }
        if (++m_rows == kRowsPerUpdate)
            flush();
    }

    void flush() override
    {
        if (m_rows == 0)
            return;
        for (QByteArray& array : m_arrays)
            array += '}';
        const std::vector<const char*> pointers = parameterPointers(m_arrays);
        m_pendingKeys.clear();
        m_rows = 0;
        requireIdle(m_db);
        PGresult* result = execute(m_db, m_sql, m_width, pointers.data());
        for (QByteArray& array : m_arrays)
            array.clear();
        if (PQresultStatus(result) != PGRES_COMMAND_OK)
            throwForResult(m_db, result);
        const char* tuples = PQcmdTuples(result);
        if (tuples && *tuples)
            m_changed += QByteArray(tuples).toLongLong();
        PQclear(result);
    }

    qint64 changed() const override { return m_changed; }

private:
    PGconn* m_db;
    int m_width;
    int m_keys;
    QByteArray m_sql;
    std::vector<QByteArray> m_arrays; // one per column, in the statement's order
    std::unordered_set<QByteArray> m_pendingKeys;
    int m_rows = 0;
    qint64 m_changed = 0;
};

std::unique_ptr<BulkUpdate::Engine> updateEngine(const QSqlDatabase& db, const QString& table,
                                                 const std::vector<BulkUpdate::Column>& setColumns,
                                                 const std::vector<BulkUpdate::Column>& keyColumns)
{
    if (setColumns.empty() || keyColumns.empty())
        throw Failure(QStringLiteral("データベースエラー: 変える列とキーの列が要ります"));
    if (sqliteHandle(db))
        return std::make_unique<SqliteUpdate>(db, updateByKeySql(table, namesOf(setColumns), namesOf(keyColumns)));
    if (PGconn* pg = postgresHandle(db))
        return std::make_unique<PostgresUpdate>(pg, table, setColumns, keyColumns);
    throw Failure(QStringLiteral("データベースが開いていません"));
}

} // namespace

BulkUpdate::BulkUpdate(const QSqlDatabase& db, const QString& table, const std::vector<Column>& setColumns,
                       const std::vector<Column>& keyColumns)
    : m_engine(updateEngine(db, table, setColumns, keyColumns))
{
}
BulkUpdate::~BulkUpdate() = default;
void BulkUpdate::add(const QVariantList& values) { m_engine->add(values); }
void BulkUpdate::flush() { m_engine->flush(); }
qint64 BulkUpdate::rowsChanged() const { return m_engine->changed(); }

// ---- BulkInsert --------------------------------------------------------------------------------------

class BulkInsert::Engine {
public:
    virtual ~Engine() = default;
    virtual void add(const QVariantList& values) = 0;
    virtual void finish() = 0;
};

namespace {

class SqliteInsert final : public BulkInsert::Engine {
public:
    SqliteInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns)
        : m_statement(db, insertSql(table, columns))
    {
    }
    void add(const QVariantList& values) override { m_statement.add(values); }
    void finish() override { m_statement.flush(); }

private:
    BulkStatement m_statement;
};

// COPY's text form: \N for NULL; backslash, tab, line feed and carriage return escaped.
void appendCopyValue(QByteArray& out, const QVariant& value)
{
    const QByteArray text = postgresText(value);
    if (text.isNull()) {
        out += "\\N";
        return;
    }
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
}

class PostgresCopy final : public BulkInsert::Engine {
public:
    PostgresCopy(PGconn* db, const QString& table, const QStringList& columns)
        : m_db(db), m_columns(static_cast<int>(columns.size())),
          m_sql(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table, columns.join(QStringLiteral(", "))).toUtf8())
    {
    }

    void add(const QVariantList& values) override
    {
        if (values.size() != m_columns)
            throw Failure(QStringLiteral("データベースエラー: 値の数が列の数と合いません"));
        for (int i = 0; i < values.size(); ++i) {
            if (i > 0)
                m_pending += '\t';
            appendCopyValue(m_pending, values[i]);
        }
        m_pending += '\n';
    }

    void finish() override
    {
        if (m_pending.isEmpty())
            return;
        requireIdle(m_db);
        PGresult* started = PQexec(m_db, m_sql.constData());
        if (PQresultStatus(started) != PGRES_COPY_IN)
            throwForResult(m_db, started);
        PQclear(started);
        // Sent in pieces, as psql does; a refusal comes back once the end is sent.
        constexpr qsizetype kPiece = 64 * 1024;
        bool sent = true;
        for (qsizetype at = 0; sent && at < m_pending.size(); at += kPiece)
            sent = PQputCopyData(m_db, m_pending.constData() + at,
                                 static_cast<int>(std::min(kPiece, m_pending.size() - at))) == 1;
        m_pending.clear();
        if (PQputCopyEnd(m_db, sent ? nullptr : "not sent") != 1)
            throwPostgres(m_db, nullptr);
        PGresult* failure = nullptr;
        while (PGresult* result = PQgetResult(m_db)) {
            if (PQresultStatus(result) != PGRES_COMMAND_OK && !failure)
                failure = result;
            else
                PQclear(result);
        }
        throwIfRefused(m_db, failure, sent);
    }

private:
    PGconn* m_db;
    int m_columns;
    QByteArray m_sql;
    QByteArray m_pending;
};

std::unique_ptr<BulkInsert::Engine> insertEngine(const QSqlDatabase& db, const QString& table, const QStringList& columns)
{
    if (sqliteHandle(db))
        return std::make_unique<SqliteInsert>(db, table, columns);
    if (PGconn* pg = postgresHandle(db))
        return std::make_unique<PostgresCopy>(pg, table, columns);
    throw Failure(QStringLiteral("データベースが開いていません"));
}

} // namespace

BulkInsert::BulkInsert(const QSqlDatabase& db, const QString& table, const QStringList& columns)
    : m_engine(insertEngine(db, table, columns))
{
}
BulkInsert::~BulkInsert() = default;
void BulkInsert::add(const QVariantList& values) { m_engine->add(values); }
void BulkInsert::finish() { m_engine->finish(); }

// ---- NativeQuery ------------------------------------------------------------------------------------

class NativeQuery::Engine {
public:
    virtual ~Engine() = default;
    virtual bool next() = 0;
    virtual int columnCount() const = 0;
    virtual bool isNull(int column) const = 0;
    virtual QVariant value(int column) const = 0;
    virtual QString text(int column) const = 0;
    virtual std::optional<qint64> wholeNumber(int column) const = 0;
    virtual std::optional<QUtf8StringView> textView(int column) const = 0;
};

namespace {

std::optional<qint64> wholeNumberOfDouble(double value)
{
    if (value != static_cast<double>(static_cast<qint64>(value)))
        return std::nullopt;
    return static_cast<qint64>(value);
}

std::optional<qint64> wholeNumberOfText(const QString& text)
{
    const std::optional<int> number = values::toWholeNumber(text);
    return number ? std::optional<qint64>(*number) : std::nullopt;
}

class SqliteQuery final : public NativeQuery::Engine {
public:
    SqliteQuery(sqlite3* db, const QString& sql, const QVariantList& values)
        : m_db(db), m_statement(takeStatement(db, sql))
    {
        try {
            m_bindings.bind(db, m_statement, values);
        } catch (...) {
            giveBack(db, m_statement);
            throw;
        }
    }
    ~SqliteQuery() override { giveBack(m_db, m_statement); }

    bool next() override
    {
        const int rc = sqlite3_step(m_statement);
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            throwSqlite(m_db, rc);
        return false;
    }
    int columnCount() const override { return sqlite3_column_count(m_statement); }
    bool isNull(int column) const override { return sqlite3_column_type(m_statement, column) == SQLITE_NULL; }
    QVariant value(int column) const override
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return {};
        case SQLITE_INTEGER:
            return QVariant(static_cast<qlonglong>(sqlite3_column_int64(m_statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, column));
        case SQLITE_BLOB:
            return QByteArray(static_cast<const char*>(sqlite3_column_blob(m_statement, column)),
                              sqlite3_column_bytes(m_statement, column));
        default:
            return text(column);
        }
    }
    QString text(int column) const override
    {
        if (sqlite3_column_type(m_statement, column) == SQLITE_NULL)
            return {};
        // As stored (UTF-8): asking SQLite for UTF-16 would convert into a buffer of its own first.
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        const int bytes = sqlite3_column_bytes(m_statement, column);
        return chars && bytes > 0 ? QString::fromUtf8(chars, bytes) : QString(QLatin1String(""));
    }
    std::optional<QUtf8StringView> textView(int column) const override
    {
        if (sqlite3_column_type(m_statement, column) != SQLITE_TEXT)
            return std::nullopt;
        const auto* chars = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
        return QUtf8StringView(chars ? chars : "", chars ? sqlite3_column_bytes(m_statement, column) : 0);
    }
    std::optional<qint64> wholeNumber(int column) const override
    {
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(m_statement, column);
        case SQLITE_FLOAT:
            return wholeNumberOfDouble(sqlite3_column_double(m_statement, column));
        default:
            return wholeNumberOfText(text(column));
        }
    }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement;
    SqliteBindings m_bindings;
};

// PostgreSQL's type numbers of the kinds that do not come as text.
constexpr Oid kBool = 16, kInt8 = 20, kInt2 = 21, kInt4 = 23, kFloat4 = 700, kFloat8 = 701, kNumeric = 1700;

class PostgresQuery final : public NativeQuery::Engine {
public:
    PostgresQuery(PGconn* db, const QString& sql, const QVariantList& values)
    {
        int parameters = 0;
        const QByteArray text = numberedPlaceholders(sql, parameters);
        if (values.size() != parameters)
            throw Failure(QStringLiteral("データベースエラー: 値の数が文の?の数と合いません"));
        std::vector<QByteArray> held;
        for (const QVariant& value : values)
            held.push_back(postgresText(value));
        const std::vector<const char*> pointers = parameterPointers(held);
        requireIdle(db);
        m_result = execute(db, text, parameters, pointers.data());
        if (PQresultStatus(m_result) != PGRES_TUPLES_OK)
            throwForResult(db, m_result); // frees it; no destructor runs for a constructor that throws
        m_rows = PQntuples(m_result);
    }
    ~PostgresQuery() override { PQclear(m_result); }

    bool next() override { return ++m_row < m_rows; }
    int columnCount() const override { return PQnfields(m_result); }
    bool isNull(int column) const override { return PQgetisnull(m_result, m_row, column) == 1; }
    QVariant value(int column) const override
    {
        if (isNull(column))
            return {};
        switch (kindOf(column)) {
        case Kind::Whole:
            return QVariant(static_cast<qlonglong>(rawView(column).toLongLong()));
        case Kind::Real:
            return QVariant(rawView(column).toDouble());
        case Kind::Boolean:
            return QVariant(raw(column)[0] == 't');
        case Kind::Text:
            break;
        }
        return text(column);
    }
    QString text(int column) const override
    {
        if (isNull(column))
            return {};
        return QString::fromUtf8(raw(column), PQgetlength(m_result, m_row, column));
    }
    std::optional<QUtf8StringView> textView(int column) const override
    {
        if (isNull(column) || kindOf(column) != Kind::Text)
            return std::nullopt;
        return QUtf8StringView(raw(column), PQgetlength(m_result, m_row, column));
    }
    std::optional<qint64> wholeNumber(int column) const override
    {
        if (isNull(column))
            return std::nullopt;
        switch (kindOf(column)) {
        case Kind::Whole:
            return rawView(column).toLongLong();
        case Kind::Real:
            return wholeNumberOfDouble(rawView(column).toDouble());
        case Kind::Boolean:
        case Kind::Text:
            break;
        }
        return wholeNumberOfText(text(column));
    }

private:
    // How a column's values are read: all but numbers and truth values come as text.
    enum class Kind { Whole, Real, Boolean, Text };
    Kind kindOf(int column) const
    {
        switch (PQftype(m_result, column)) {
        case kInt2:
        case kInt4:
        case kInt8:
            return Kind::Whole;
        case kFloat4:
        case kFloat8:
        case kNumeric:
            return Kind::Real;
        case kBool:
            return Kind::Boolean;
        default:
            return Kind::Text;
        }
    }
    const char* raw(int column) const { return PQgetvalue(m_result, m_row, column); }
    // Numbers are read where libpq holds them: a copy per value cost more than the conversion.
    QByteArrayView rawView(int column) const
    {
        return QByteArrayView(raw(column), PQgetlength(m_result, m_row, column));
    }

    PGresult* m_result = nullptr;
    int m_rows = 0;
    int m_row = -1;
};

std::unique_ptr<NativeQuery::Engine> queryEngine(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
{
    if (sqlite3* lite = sqliteHandle(db))
        return std::make_unique<SqliteQuery>(lite, sql, values);
    if (PGconn* pg = postgresHandle(db))
        return std::make_unique<PostgresQuery>(pg, sql, values);
    throw Failure(QStringLiteral("データベースが開いていません"));
}

} // namespace

void finalizeNativeStatements(const QSqlDatabase& db)
{
    if (PGconn* pg = postgresHandle(db))
        postgresCache().erase(pg); // the server drops the prepared statements with the session
    sqlite3* lite = sqliteHandle(db);
    if (!lite)
        return;
    const auto connection = sqliteCache().find(lite);
    if (connection == sqliteCache().end())
        return;
    for (auto& [text, statements] : connection->second.idle)
        for (sqlite3_stmt* statement : statements)
            sqlite3_finalize(statement);
    sqliteCache().erase(connection);
}

NativeQuery::NativeQuery(const QSqlDatabase& db, const QString& sql, const QVariantList& values)
    : m_engine(queryEngine(db, sql, values))
{
}
NativeQuery::~NativeQuery() = default;
bool NativeQuery::next() { return m_engine->next(); }
int NativeQuery::columnCount() const { return m_engine->columnCount(); }
bool NativeQuery::isNull(int column) const { return m_engine->isNull(column); }
QVariant NativeQuery::value(int column) const { return m_engine->value(column); }
QString NativeQuery::text(int column) const { return m_engine->text(column); }
std::optional<qint64> NativeQuery::wholeNumber(int column) const { return m_engine->wholeNumber(column); }
std::optional<QUtf8StringView> NativeQuery::textView(int column) const { return m_engine->textView(column); }

} // namespace platform
