#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own wine prefix.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"

usage() {
    cat <<'EOF'
usage: scripts/wine-run.sh PROGRAM [ARG...]
       scripts/wine-run.sh --prepare
Runs the Windows program PROGRAM under wine in the wine prefix WINEPREFIX
names (the build's own, build/PRESET/wineprefix), making the prefix ready
first when it is not: initialised once, with the values of
scripts/lib/wine-prefix.reg (no 2 s wait as each dialog closes under an X
server with no window manager, no crash dialog). CMake runs the Windows
tests through this script; a window needs an X display (scripts/headless.sh
gives one).

  --prepare          only makes the prefix ready (the CTest test wine_prefix
                     does so before every other test of the tree, so that in
                     them it is only a look at a file)
  --help             this help
  --version          the version

Each step of the preparation has its own limit, and one past it is named.
PROGRAM's run has none here: a test program's watchdog, CTest's TIMEOUT or
the calling script bounds it.

Exits with PROGRAM's exit code (3: a fault that the test host caught); 1
when the prefix could not be made ready, 2 for a wrong command line.
EOF
}

case ${1-} in
    -h | --help)
        usage
        exit 0
        ;;
    --version) kv_version ;;
    --prepare) [ $# -eq 1 ] || kv_usage_error "--prepare takes no argument" ;;
    '') kv_usage_error "no program to run" ;;
    -*) kv_usage_error "unknown option '$1'" ;;
esac
[ -n "${WINEPREFIX:-}" ] || kv_usage_error "WINEPREFIX is not set (the build's wine prefix, build/PRESET/wineprefix)"
source "$(dirname "$0")/lib.sh"
kv_wine_locale
kv_wine_prepare
if [ "$1" = --prepare ]; then
    echo "wine prefix $WINEPREFIX: ready"
    exit 0
fi
exec wine "$@"
