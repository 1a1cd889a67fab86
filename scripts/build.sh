#!/usr/bin/env bash
# Configures and builds the suite (every program in <build folder>/exe/).
#   build.sh [cmake options]          into build/, as the run command uses it
#   BUILD_DIR=build-test build.sh …   into another folder
# It configures only when the folder is not configured yet or an option given here differs from the one it
# was configured with; cmake configures again by itself when a CMakeLists.txt changed. An up-to-date build
# so takes a moment.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
configured() {
    [ -f "$build_dir/CMakeCache.txt" ] || return 1
    local option name value
    for option in "$@"; do
        [[ $option == -D*=* ]] || continue
        name=${option#-D}
        value=${name#*=}
        name=${name%%=*}
        name=${name%%:*}
        grep -q "^$name:[A-Z]*=$value\$" "$build_dir/CMakeCache.txt" || return 1
    done
}
if ! configured "$@"; then
    # A new build folder gets Ninja, which finds nothing to do in a fraction of a second; one configured
    # before keeps the generator it was made with.
    generator=()
    [ -f "$build_dir/CMakeCache.txt" ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    cmake -S . -B "$build_dir" "${generator[@]}" "$@" >/dev/null
fi
cmake --build "$build_dir" -j"$(scripts/jobs.sh)"
