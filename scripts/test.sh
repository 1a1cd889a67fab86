#!/usr/bin/env bash
# Installs, builds and runs every test: SQLite, and PostgreSQL on a throw-away server on 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DVELMORA_TESTS=ON
pgdir=$(mktemp -d /tmp/velmora-pg.XXXXXX)
trap 'scripts/postgres.sh stop "$pgdir/pg"; rm -rf "$pgdir"' EXIT
port=$(scripts/postgres.sh start "$pgdir/pg")
export VELMORA_TEST_PG="Provider=PostgreSQL;Host=127.0.0.1;Port=$port;User ID=postgres"
export VELMORA_REQUIRE_PG=1 QT_QPA_PLATFORM=offscreen LANG=C.UTF-8
# Most tests wait on a database server rather than a core: run twice as many as there are cores.
ctest --test-dir build --output-on-failure -j"$(( $(nproc) * 2 ))" --timeout 300
