#!/usr/bin/env bash
# Builds the plug-in and its soak, runs the full soak on a virtual screen and
# prints the figures: GDI objects, windows and private memory before and
# after 1,000 keypad openings and 10,000 paints of one keypad.
#   scripts/soak.sh            (KEYVANE_BUILD=DIR builds and runs in DIR)
# Measured on a machine shared with other builds: the openings' test took
# 105 s, the paints' 19 s, the whole run 127 s. The soak's program stops
# itself, naming the test, past 480 s for a test, and the whole run is
# ended, failing, past KEYVANE_LIMIT seconds (900 by default).
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"

usage() {
    cat <<'EOF'
usage: scripts/soak.sh
Sets up what is missing, builds Keyvane.FMX and its soak, runs the full soak
under wine on a virtual X screen (a few minutes) and prints the GDI objects,
windows and private memory before and after 1,000 keypad openings and 10,000
paints of one keypad.

  --help             this help
  --version          the version

Exits 0 when the soak passed, 1 when it failed or had to be ended, 2 for a
wrong command line. KEYVANE_BUILD=DIR builds and runs in DIR;
KEYVANE_LIMIT=SECONDS ends the run past that time (900).
EOF
}

case ${1-} in
    '') [ $# -eq 0 ] || kv_usage_error "unexpected argument ''" ;;
    -h | --help)
        usage
        exit 0
        ;;
    --version)
        kv_version
        ;;
    -*) kv_usage_error "unknown option '$1'" ;;
    *) kv_usage_error "unexpected argument '$1'" ;;
esac
[ $# -le 1 ] || kv_usage_error "unexpected argument '$2'"
limit=${KEYVANE_LIMIT:-900}
[[ $limit =~ ^[1-9][0-9]*$ ]] || kv_usage_error "KEYVANE_LIMIT=\"$limit\": not a number of seconds"

source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup windows
kv_build windows soak_tests
WINEPREFIX=$KV_WINEPREFIX kv_wine_prepare
rc=0
KEYVANE_TEST_LIMIT_S=480 WINEPREFIX=$KV_WINEPREFIX kv_timeout "$limit" \
    "$KV_HEADLESS" "$KV_WINE" "$KV_BUILD_DIR/bin/soak_tests.exe" --full || rc=$?
if [ "$rc" -eq 124 ]; then
    echo "soak.sh: the full soak was still running after $limit s (KEYVANE_LIMIT) and was ended" >&2
fi
exit "$rc"
