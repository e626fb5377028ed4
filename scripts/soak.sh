#!/usr/bin/env bash
# Builds the plug-in and its soak, runs the full soak on a virtual screen and
# prints the figures: GDI objects, windows and private memory before and
# after 1,000 keypad openings and 10,000 paints of one keypad.
#   scripts/soak.sh            (KEYVANE_BUILD=DIR builds and runs in DIR)
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup windows
kv_build windows soak_tests
kv_headless "$KV_WINE" "$KV_BUILD_DIR/bin/soak_tests.exe" --full
