#!/usr/bin/env bash
# The full soak of the plug-in: its GDI objects, windows and memory.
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

Measured on a machine shared with other builds: the openings' test took
105 s, the paints' 19 s, the whole run 127 s. The soak's program ends
itself, naming the test, when one test runs past 480 s; Ctrl-C ends it at
any time.

Exits 0 when the soak passed, 1 when it failed, 3 when the plug-in faulted,
4 when a test ran past its limit, 2 for a wrong command line.
KEYVANE_BUILD=DIR builds and runs in DIR.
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

source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup windows
kv_build windows soak_tests
WINEPREFIX=$KV_WINEPREFIX kv_wine_prepare
# The watchdog's limit of one test (tests/win/testmain.cpp), a few times
# the openings' test.
KEYVANE_TEST_LIMIT_S=480 WINEPREFIX=$KV_WINEPREFIX exec \
    "$KV_HEADLESS" "$KV_WINE" "$KV_BUILD_DIR/bin/soak_tests.exe" --full
