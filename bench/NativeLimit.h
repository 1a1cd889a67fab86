#pragma once
#include "Workloads.h"
#include "platform/Database.h"

#include <memory>
#include <vector>

struct sqlite3;
struct pg_conn;

namespace bench {

// The engine's real limit for writing rows, below Qt: on SQLite its C API (one prepared statement per
// table, values bound, one transaction); on PostgreSQL COPY FROM STDIN (one COPY per table, one
// transaction). The connection is the engine's own, opened once on the scratch database and kept.
class NativeWriter {
public:
    explicit NativeWriter(const platform::ConnectionSpec& spec);
    ~NativeWriter();
    NativeWriter(const NativeWriter&) = delete;
    NativeWriter& operator=(const NativeWriter&) = delete;

    // Writes every row of every table in one transaction; throws platform::Failure on any refusal.
    Timing write(const std::vector<TableRows>& tables);

private:
    void writeSqlite(const std::vector<TableRows>& tables);
    void writePostgres(const std::vector<TableRows>& tables);

    platform::Engine m_engine;
    sqlite3* m_sqlite = nullptr;
    pg_conn* m_postgres = nullptr;
};

} // namespace bench
