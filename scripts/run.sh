#!/usr/bin/env bash
# Installs what is missing, builds what changed, creates both databases with their installation data on
# first start, starts the launcher.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# A build folder configured before, with the tests or without, is built as it is.
if [ -f build/CMakeCache.txt ]; then scripts/build.sh; else scripts/build.sh -DVELMORA_TESTS=OFF; fi
export LANG=C.UTF-8
# The school's data lives in data/, outside the build tree, so that removing build/ loses nothing: the
# databases and the files the programs keep beside them (logs, photos, rfid.txt, reader lines kept aside).
# The set-up writes the connection files naming it into the program folder and creates only what is
# missing; it also installs 写真/NOIMG.jpg and moves such files out of a program folder that held them
# before, so a data/ made before, without NOIMG.jpg, gets them once.
if [ ! -f build/exe/netdir.txt ] || [ ! -f build/exe/netdirD.txt ] \
    || [ ! -f data/ZORODODDB.mdb ] || [ ! -f data/ZORODOD_D_DB.mdb ] || [ ! -f data/写真/NOIMG.jpg ]; then
    build/exe/dbsetup --data "$PWD/data"
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "no display: starting the launcher on a virtual screen (xvfb-run)"
    exec xvfb-run -a -s "-screen 0 1280x1024x24" build/exe/menu
fi
exec build/exe/menu
