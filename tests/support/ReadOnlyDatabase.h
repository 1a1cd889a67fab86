#pragma once
#include "common/AppContext.h"
#include "platform/Database.h"

// The attendance database as a program finds it when its files were made read-only before it started:
// on SQLite the files lose their write permission and the connection is opened again (the engine then
// opens it read-only); on PostgreSQL the session refuses writes. writable() undoes it without touching the
// connection, as a user who gives the files their permission back does.
class ReadOnlyDatabase {
public:
    ReadOnlyDatabase(common::AppContext& context, platform::Engine engine);
    ~ReadOnlyDatabase();
    ReadOnlyDatabase(const ReadOnlyDatabase&) = delete;
    ReadOnlyDatabase& operator=(const ReadOnlyDatabase&) = delete;
    void writable();

private:
    common::AppContext& m_context;
    platform::Engine m_engine;
    QStringList m_files;
    bool m_readOnly = false;
};
