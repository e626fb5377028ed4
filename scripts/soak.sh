#!/usr/bin/env bash
# Builds the plug-in and its soak, runs the full soak on a virtual screen and
# prints the figures: GDI objects, windows and private memory before and
# after 1,000 keypad openings and 10,000 paints of one keypad.
#   scripts/soak.sh            (KEYVANE_BUILD=DIR builds and runs in DIR)
# The run is ended, and fails, after KEYVANE_LIMIT seconds (1800; it takes
# a few minutes).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
limit=${KEYVANE_LIMIT:-1800}
[[ "$limit" =~ ^[0-9]+$ ]] || { echo "KEYVANE_LIMIT must be a number of seconds" >&2; exit 2; }
kv_setup windows
kv_build windows soak_tests
kv_limit "$limit" "the full soak (KEYVANE_LIMIT=$limit)" \
    kv_headless "$KV_WINE" "$KV_BUILD_DIR/bin/soak_tests.exe" --full
