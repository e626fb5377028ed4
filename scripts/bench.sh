#!/usr/bin/env bash
# Sets up what is missing, builds the plug-in and the benchmark, and prints
# one table: each figure of the plug-in beside its baseline from the same
# run, their ratio and its spread. Arguments go to the benchmark, e.g.
#   scripts/bench.sh --samples 201 --opens 101
# Under wine on a virtual X server, in the build's own prefix (which has the
# X11 driver unmanaged: otherwise each close of the keypad costs 2 s).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target keyvane-bench

export WINEPREFIX="$PWD/build/windows/wineprefix"
# End only this build's own wine server, whatever happens.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

# The wine server goes before the virtual screen does, so that none of
# wine's own processes is left talking to a closed display.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c '"$@"; rc=$?; wineserver -k >/dev/null 2>&1; exit $rc' bench \
    scripts/wine-run.sh build/windows/bin/keyvane-bench.exe "$@"
