#!/usr/bin/env bash
# Installs, builds and runs every test: SQLite, and PostgreSQL on a throw-away server on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The tests' own build folder, built for build time: light optimisation and no debug information take
# half the compiler's time of the programs' build, and a program run by the tests does the same work.
BUILD_DIR=build-test scripts/build.sh -DVELMORA_TESTS=ON -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O1
pgdir=$(mktemp -d /tmp/velmora-pg.XXXXXX)
trap 'scripts/postgres.sh stop "$pgdir/pg"; rm -rf "$pgdir"' EXIT
port=$(scripts/postgres.sh start "$pgdir/pg")
export VELMORA_TEST_PG="Provider=PostgreSQL;Host=127.0.0.1;Port=$port;User ID=postgres"
export VELMORA_REQUIRE_PG=1 QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
# Most tests wait on a database server rather than a core: run twice as many as there are cores, as many
# as the memory holds. Each test's time-out is set where the tests are declared (tests/CMakeLists.txt), and a
# test of the build (tests/cmake) checks that every test carries it.
ctest --test-dir build-test --output-on-failure -j"$(scripts/jobs.sh 2 400)"
