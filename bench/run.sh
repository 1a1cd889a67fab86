#!/usr/bin/env bash
# The benchmark in one command: installs what is missing, builds it (Release, build-bench/), starts a
# throw-away PostgreSQL server on 127.0.0.1, runs every benchmark on SQLite and PostgreSQL, stops the server.
#   bench/run.sh [benchmark flags, for example --benchmark_filter=SQLite/intake]
#   bench/run.sh --benchmark_filter=scaling      the cost per row from 600 to 4,800 students alone
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DVELMORA_BENCH=ON -DVELMORA_TESTS=OFF -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target velmora_bench
pgdir=$(mktemp -d /tmp/velmora-bench-pg.XXXXXX)
trap 'scripts/postgres.sh stop "$pgdir/pg"; rm -rf "$pgdir"' EXIT
port=$(scripts/postgres.sh start "$pgdir/pg")
export VELMORA_TEST_PG="Provider=PostgreSQL;Host=127.0.0.1;Port=$port;User ID=postgres"
export LANG=C.UTF-8
build-bench/bench/velmora_bench --benchmark_color=false "$@"
