#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own prefix (WINEPREFIX),
# preparing the prefix on first use. CMake runs the Windows tests through
# this script.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
kv_wine_prepare
exec wine "$@"
