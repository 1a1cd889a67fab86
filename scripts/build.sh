#!/usr/bin/env bash
# Configures and builds the suite (every program in <build folder>/exe/).
#   build.sh [cmake options]          into build/, as the run command uses it
#   BUILD_DIR=build-test build.sh …   into another folder
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j"$(scripts/jobs.sh)"
