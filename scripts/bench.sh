#!/usr/bin/env bash
# Sets up what is missing, builds the plug-in and the benchmark, and prints
# one table: each figure of the plug-in beside its baseline from the same
# run, their ratio and its spread. Arguments go to the benchmark, e.g.
#   scripts/bench.sh --samples 201 --opens 300
# (by default the keypad rows take rounds until their intervals are narrow).
# Under wine on a virtual X server, in the build's own prefix. The run is
# ended, and fails, after KEYVANE_LIMIT seconds (long_run in
# tests/limits.txt; by default it takes a few minutes); the prefix is made ready before, under its own limits.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
limit=$(kv_long_run_limit)
kv_setup windows
kv_build windows keyvane-bench
WINEPREFIX=$KV_WINEPREFIX kv_wine_prepare
WINEPREFIX=$KV_WINEPREFIX kv_step "$limit" "the benchmark (KEYVANE_LIMIT=$limit)" - \
    "$KV_HEADLESS" "$KV_WINE" "$KV_BUILD_DIR/bin/keyvane-bench.exe" "$@"
