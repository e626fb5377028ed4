#!/usr/bin/env bash
# Runs a Windows program under wine in the build's own prefix, preparing the
# prefix on first use: initialised once, under a lock so that parallel tests
# do not race on it, and with the X11 driver unmanaged so that closing a
# dialog costs no 2 s wait.
set -euo pipefail
: "${WINEPREFIX:?set WINEPREFIX to the prefix of this build}"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
mkdir -p "$(dirname "$WINEPREFIX")"
(
    flock 9
    if [ ! -f "$WINEPREFIX/.keyvane-ready" ]; then
        wine wineboot -i >/dev/null 2>&1 || true
        wineserver -w
        wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
        wineserver -w
        touch "$WINEPREFIX/.keyvane-ready"
    fi
) 9>"$WINEPREFIX.lock"
exec wine "$@"
