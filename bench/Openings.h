#pragma once
#include "Scaling.h"

// How long each program a teacher or clerk opens from the launcher takes to show its first window with its
// data: the CPU time of a fresh process of the real program (its start, the connections, the loading and
// the first paint, offscreen), which ends itself once that window has painted (the benchmark's programs are
// built with that exit, see common/ui/JapaneseApplication.cpp). Schools of 1,200 and 4,800 students (the
// main road's shape and history), one benchmark per engine and size, named <engine>/openings/<students>
// (select them with --benchmark_filter=openings).
namespace bench {

void registerOpeningBenchmarks(platform::Engine engine, const ScalingSetting& setting);
// The table of the openings that ran; nothing when none ran.
void printOpeningSummary();

} // namespace bench
