#!/usr/bin/env bash
# Installs, builds, creates both databases with their installation data on first start, starts the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh -DVELMORA_TESTS=OFF
export LANG=C.UTF-8
# The program folder is build/exe, so the databases live in build/ beside it.
if [ ! -f build/ZORODODDB.mdb ] || [ ! -f build/ZORODOD_D_DB.mdb ]; then
    build/exe/dbsetup
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "no display: starting the launcher on a virtual screen (xvfb-run)"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/exe/menu
fi
exec build/exe/menu
