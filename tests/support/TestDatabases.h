#pragma once
#include "ScriptedDialogs.h"
#include "common/AppContext.h"
#include "platform/Database.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

// Fresh master and attendance databases for every test, made by the real schema routine with the
// installation data, on the engine of the test's parameter. On PostgreSQL they are copies of template
// databases that the routine made once for every test process of the schema.
//
// PostgreSQL cases need VELMORA_TEST_PG, a connection string without Database (for example
// "Provider=PostgreSQL;Host=127.0.0.1;Port=5432;User ID=postgres"); without it they are skipped, unless
// VELMORA_REQUIRE_PG=1, when they fail.
class DbTest : public ::testing::TestWithParam<platform::Engine> {
protected:
    void SetUp() override;
    void TearDown() override;

    platform::Engine engine() const { return GetParam(); }

    // Runs one statement on a connection and fails the test when it fails.
    QSqlQuery sql(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});
    // Number of rows a COUNT(*) query (or any one-value query) gives.
    int count(const QSqlDatabase& db, const QString& statement, const QVariantList& values = {});

    // Makes every insert into table whose column holds card fail (a trigger named name), to prove that a
    // failure midway leaves the data as it was.
    void failOnInsert(const QSqlDatabase& db, const QString& table, const QString& column, const QString& card,
                      const QString& name);

    common::AppContext ctx;   // both connections open, period times of the installation data loaded
    ScriptedDialogs dialogs;  // installed for the whole test
    QTemporaryDir folder;     // a scratch folder for the test (and the SQLite files)
};

// Names the cases "SQLite" and "PostgreSQL".
std::string engineName(const ::testing::TestParamInfo<platform::Engine>& info);

#define VELMORA_ON_BOTH_ENGINES(Suite)                                                                    \
    INSTANTIATE_TEST_SUITE_P(Engines, Suite,                                                               \
                             ::testing::Values(platform::Engine::SQLite, platform::Engine::PostgreSQL),   \
                             engineName)

// The connection string of a fresh pair of databases (for tests that go through connection files).
struct FreshDatabases {
    QString master;
    QString attendance;
};
// Creates empty databases (no tables) on the engine; SQLite files go into `folder`.
FreshDatabases createEmptyDatabases(platform::Engine engine, const QString& folder);
// Drops the PostgreSQL databases this test process made (called once the run is over).
void dropTestDatabases();
// The PostgreSQL server string from VELMORA_TEST_PG; empty when none.
QString postgresServer();
