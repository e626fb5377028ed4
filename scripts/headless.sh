#!/usr/bin/env bash
# Runs a command on a virtual X screen, in a wine prefix.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"

usage() {
    cat <<'EOF'
usage: scripts/headless.sh COMMAND [ARG...]
Runs COMMAND (a program, e.g. scripts/wine-run.sh with a Windows program) on
a virtual X screen (xvfb-run), in the wine prefix WINEPREFIX names (the
build's own, build/PRESET/wineprefix) and in a locale whose character set
wine reads paths in. However COMMAND ends, also when this script is ended
by TERM, INT or HUP, that prefix's wine server is ended, before the screen
goes (so that none of wine's processes is left talking to a closed display)
and again on the way out, and the screen's X authority is removed. COMMAND
sees the caller's TMPDIR.

  --help             this help
  --version          the version

Only a first argument that begins with "-" is an option of this script;
every argument from COMMAND on is COMMAND's.

Environment:
  WINEPREFIX                  the wine prefix (needed)
  KV_HEADLESS_USE_DISPLAY=1   with a DISPLAY set, runs COMMAND on that display
  KV_XVFB_SCREEN              the virtual screen (1280x1024x24)

Exits with COMMAND's exit code; 2 for a wrong command line.
EOF
}

case ${1-} in
    -h | --help)
        usage
        exit 0
        ;;
    --version) kv_version ;;
    '') kv_usage_error "no command to run" ;;
    -*) kv_usage_error "unknown option '$1'" ;;
esac
[ -n "${WINEPREFIX:-}" ] || kv_usage_error "WINEPREFIX is not set (the build's wine prefix, build/PRESET/wineprefix)"
source "$(dirname "$0")/lib/wine.sh"
source "$(dirname "$0")/lib/build.sh"
export WINEPREFIX
kv_wine_locale
xvfb_tmp=''
kv_on_exit 'kv_wine_end; [ -z "$xvfb_tmp" ] || rm -rf "$xvfb_tmp"'
rc=0
if [ "${KV_HEADLESS_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
    "$@" || rc=$?
else
    # xvfb-run hands Xvfb the path of its X authority file, made under
    # TMPDIR, unquoted; and it leaves that file when it is ended by a
    # signal: it goes in a folder of this script's own.
    xvfb_tmp=$(mktemp -d "$(kv_plain_tmp)/keyvane-xvfb.XXXXXX")
    TMPDIR=$xvfb_tmp KV_LIB=$KV_ROOT/scripts/lib xvfb-run -a -s "-screen 0 $KV_XVFB_SCREEN" bash -c '
        if [ -n "$1" ]; then export TMPDIR=$1; else unset TMPDIR; fi
        shift
        source "$KV_LIB/wine.sh"
        "$@"; rc=$?; kv_wine_end; exit $rc' headless "${TMPDIR:-}" "$@" || rc=$?
fi
exit $rc
