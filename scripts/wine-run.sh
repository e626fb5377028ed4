#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own prefix (WINEPREFIX),
# preparing the prefix on first use. CMake runs the Windows tests through
# this script. The preparation's every step is bounded (lib.sh); the
# program's own run is bounded by whoever runs it: CTest's TIMEOUT, or a
# script's kv_limit.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
kv_wine_locale
kv_wine_prepare
exec wine "$@"
