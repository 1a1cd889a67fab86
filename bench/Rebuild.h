#pragma once
#include "platform/Database.h"
#include <QString>

// statsweep's statistics rebuild on a whole term of history (35 weeks, every subject once a week), on each
// engine: (a) RebuildStatistics itself; (b) the engine's limit, a bulk insert of the rows the rebuild leaves
// in the three statistics tables (one prepared statement per table, one transaction); (c) the old
// row-at-a-time procedure on a slice of whole cohorts, scaled to the school. RebuildStatistics runs again on
// the main road's school (17 weeks of history) of 1,200 and of 4,800 students (<engine>/rebuild_scaling/<students>),
// for its cost per authenticated row as the school grows.
//
// Environment: VELMORA_BENCH_ITERATIONS (runs of (a) and (b), default 3), VELMORA_BENCH_OLD_WAY_COHORTS
// (cohorts in the old-way slice, default 1 of 12).
namespace bench {

void registerRebuildBenchmarks(platform::Engine engine, const QString& folder, const QString& postgresServer);
// The figures and goals of the rebuild benchmarks that ran; nothing when none ran.
void printRebuildSummary();
// Closes the rebuild's databases (PostgreSQL's are dropped unless VELMORA_BENCH_KEEP=1).
void closeRebuildBenchmarks();

} // namespace bench
