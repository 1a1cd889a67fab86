#!/usr/bin/env bash
# Builds the suite into build/ (every program in build/exe/). It configures only when build/ is not
# configured yet or an option given here differs from the one it was configured with; cmake configures
# again by itself when a CMakeLists.txt changed. An up-to-date build so takes a moment.
set -euo pipefail
cd "$(dirname "$0")/.."
configured() {
    [ -f build/CMakeCache.txt ] || return 1
    local option name value
    for option in "$@"; do
        [[ $option == -D*=* ]] || continue
        name=${option#-D}
        value=${name#*=}
        name=${name%%=*}
        name=${name%%:*}
        grep -q "^$name:[A-Z]*=$value\$" build/CMakeCache.txt || return 1
    done
}
if ! configured "$@"; then
    # A new build folder gets Ninja, which finds nothing to do in a fraction of a second; one configured
    # before keeps the generator it was made with.
    generator=()
    [ -f build/CMakeCache.txt ] || generator=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo)
    cmake -S . -B build "${generator[@]}" "$@" >/dev/null
fi
cmake --build build -j"$(nproc)"
