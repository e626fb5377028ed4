#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own prefix (WINEPREFIX),
# preparing the prefix on first use. CMake runs the Windows tests through
# this script.
#   wine-run.sh PROGRAM [ARG...]
#   wine-run.sh --limit SECONDS PROGRAM [ARG...]
#   wine-run.sh --prepare
# The preparation's every step is bounded (scripts/lib/wine.sh); the CTest
# test wine_prefix (--prepare) does it before any other test of the tree,
# so that in them it is only a look at a file. The program's own run is
# bounded by the program (a test program's watchdog), or with --limit
# here, past which it is ended and named; above that, by whoever runs it:
# CTest's TIMEOUT, or a script's kv_step.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
kv_wine_locale
kv_wine_prepare
case ${1:-} in
    --prepare)
        [ $# -eq 1 ] || { echo "usage: wine-run.sh --prepare" >&2; exit 2; }
        echo "wine prefix $WINEPREFIX: ready"
        ;;
    --limit)
        [ $# -ge 3 ] || { echo "usage: wine-run.sh --limit SECONDS PROGRAM [ARG...]" >&2; exit 2; }
        limit=$2
        shift 2
        kv_step "$limit" "$(basename "$1")" - wine "$@"
        ;;
    *) exec wine "$@" ;;
esac
