#!/usr/bin/env bash
# Builds the plug-in and its soak, runs the full soak on a virtual screen and
# prints the figures: GDI objects, windows and private memory before and
# after 1,000 keypad openings and 10,000 paints of one keypad.
#   scripts/soak.sh            (KEYVANE_BUILD=DIR builds and runs in DIR)
# The run is ended, and fails, after KEYVANE_LIMIT seconds (1800; it takes
# a few minutes). Inside that, the soak's program stops itself, naming the
# test, when its one test has run 900 s (86 s on one machine, 116 s there
# under load) or the program 1200 s; the prefix is made ready before, under
# its own limits.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_script_limit
kv_setup windows
kv_build windows soak_tests
WINEPREFIX=$KV_WINEPREFIX kv_wine_prepare
KEYVANE_TEST_LIMIT_S=900 KEYVANE_PROGRAM_LIMIT_S=1200 \
    kv_limit "$KV_SCRIPT_LIMIT" "the full soak (KEYVANE_LIMIT=$KV_SCRIPT_LIMIT)" \
    kv_headless "$KV_WINE" "$KV_BUILD_DIR/bin/soak_tests.exe" --full
