#!/usr/bin/env bash
# Sets up what is missing, builds the plug-in and the benchmark, and prints
# one table: each figure of the plug-in beside its baseline from the same
# run, their ratio and its spread. Arguments go to the benchmark, e.g.
#   scripts/bench.sh --samples 201 --opens 300
# (by default the keypad rows take rounds until their intervals are narrow).
# Under wine on a virtual X server, in the build's own prefix. The run is
# ended, and fails, after KEYVANE_LIMIT seconds (1800; by default it takes
# a few minutes).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
limit=${KEYVANE_LIMIT:-1800}
[[ "$limit" =~ ^[0-9]+$ ]] || { echo "KEYVANE_LIMIT must be a number of seconds" >&2; exit 2; }
kv_setup windows
kv_build windows keyvane-bench
kv_limit "$limit" "the benchmark (KEYVANE_LIMIT=$limit)" \
    kv_headless "$KV_WINE" "$KV_BUILD_DIR/bin/keyvane-bench.exe" "$@"
