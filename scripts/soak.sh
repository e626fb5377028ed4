#!/usr/bin/env bash
# Builds the plug-in and its soak, runs the full soak on a virtual screen and
# prints the figures: GDI objects, windows and private memory before and
# after 1,000 keypad openings and 10,000 paints of one keypad.
#   scripts/soak.sh            (KEYVANE_BUILD=DIR builds and runs in DIR)
# The run is ended, and fails, after KEYVANE_LIMIT seconds (long_run in
# tests/limits.txt; it takes a few minutes). Inside that, the soak's
# program stops itself, naming the test, when its one test has run
# soak.test seconds or the program soak.program; the prefix is made ready
# before, under its own limits.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
limit=$(kv_long_run_limit)
kv_setup windows
kv_build windows soak_tests
WINEPREFIX=$KV_WINEPREFIX kv_wine_prepare
KEYVANE_TEST_LIMIT_S=${KV_SECONDS[soak.test]} KEYVANE_PROGRAM_LIMIT_S=${KV_SECONDS[soak.program]} \
    WINEPREFIX=$KV_WINEPREFIX kv_step "$limit" "the full soak (KEYVANE_LIMIT=$limit)" - \
    "$KV_HEADLESS" "$KV_WINE" "$KV_BUILD_DIR/bin/soak_tests.exe" --full
