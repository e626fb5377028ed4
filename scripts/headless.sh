#!/usr/bin/env bash
# Runs COMMAND (a program) on a virtual X screen, in the wine prefix
# WINEPREFIX and the locale that wine can read paths in (kv_wine_locale);
# that prefix's wine server is ended before the screen goes (so that none
# of wine's processes is left talking to a closed display), and again on
# the way out, however COMMAND ends (also when this script is ended with
# TERM, INT or HUP). xvfb-run keeps its X authority in a folder of this
# script's own, removed on the way out too (xvfb-run itself leaves it when
# it is ended by a signal); COMMAND sees the caller's TMPDIR. With
# KV_HEADLESS_USE_DISPLAY=1 and a DISPLAY, runs on that display.
#   WINEPREFIX=PREFIX headless.sh COMMAND [ARG...]
set -euo pipefail
source "$(dirname "$0")/lib/wine.sh"
source "$(dirname "$0")/lib/build.sh"
: "${WINEPREFIX:?set WINEPREFIX to the wine prefix of the build}"
[ $# -gt 0 ] || { echo "usage: WINEPREFIX=PREFIX headless.sh COMMAND [ARG...]" >&2; exit 2; }
export WINEPREFIX
kv_wine_locale
xvfb_tmp=''
kv_on_exit 'kv_wine_end; [ -z "$xvfb_tmp" ] || rm -rf "$xvfb_tmp"'
rc=0
if [ "${KV_HEADLESS_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
    "$@" || rc=$?
else
    # xvfb-run hands Xvfb the path of its X authority file, made under
    # TMPDIR, unquoted.
    xvfb_tmp=$(mktemp -d "$(kv_plain_tmp)/keyvane-xvfb.XXXXXX")
    TMPDIR=$xvfb_tmp KV_LIB=$KV_ROOT/scripts/lib xvfb-run -a -s "-screen 0 $KV_XVFB_SCREEN" bash -c '
        if [ -n "$1" ]; then export TMPDIR=$1; else unset TMPDIR; fi
        shift
        source "$KV_LIB/wine.sh"
        "$@"; rc=$?; kv_wine_end; exit $rc' headless "${TMPDIR:-}" "$@" || rc=$?
fi
exit $rc
