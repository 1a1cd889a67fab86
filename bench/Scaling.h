#pragma once
#include "common/AppContext.h"
#include "platform/Database.h"
#include <QString>

// The main road's cost per row as the school grows: the day's reader intake and the day's authentication of
// schools of 600, 1,200, 2,400 and 4,800 students (School.h: the same shape with more classes), each beside
// the real limit of the rows it writes (NativeWriter: SQLite's C API, PostgreSQL's COPY). One benchmark per
// engine and size, named <engine>/scaling/<students> (select them with --benchmark_filter=scaling); each
// writes its own school, measures every piece `runs` times and checks the authentication's tables against
// the same day done row by row. The scaling schools have a shorter history than the main road's school
// (kScalingWeeksOfHistory), so that writing the largest takes less time than measuring it.
namespace bench {

constexpr int kScalingWeeksOfHistory = 5;

struct ScalingSetting {
    QString folder;         // working folder; each school gets its own subfolders, removed when done
    QString postgresServer; // without a Database key
    common::PeriodTimes periods;
    int runs = 5;
};

void registerScalingBenchmarks(platform::Engine engine, const ScalingSetting& setting);
// The scaling table of the benchmarks that ran; nothing when none ran.
void printScalingSummary();

} // namespace bench
