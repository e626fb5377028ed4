# Wine and X: a build's wine prefix, Windows paths, wine's locale and the
# virtual X screen that the Windows programs run on.
#   kv_wine_prepare         makes $WINEPREFIX ready once
#   kv_wine_end             ends the wine server of $WINEPREFIX alone
#   kv_wine_locale          the locale wine can read the paths in
#   kv_winpath FILE         FILE's Windows path in the build's prefix
#   kv_headless COMMAND...  COMMAND on a virtual X screen (scripts/headless.sh)
#   kv_x TOOL ARG...        one call of an X tool (xdotool, xdpyinfo, xprop)
#   KV_WINE                 scripts/wine-run.sh: a Windows program under wine
declare -F kv_step >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
KV_XVFB_SCREEN=${KV_XVFB_SCREEN:-1280x1024x24}
# Runs a Windows program under wine in $WINEPREFIX, preparing the prefix
# on first use: KV_WINE PROGRAM [ARG...], e.g. under kv_headless.
KV_WINE=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/wine-run.sh
KV_HEADLESS=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/headless.sh

# kv_wine_prepare: makes $WINEPREFIX ready once (under a lock, so that
# parallel first uses do not race): initialised, with the X11 driver
# unmanaged so that closing a dialog costs no 2 s wait, and with no crash
# dialog, so that a program that faults ends instead of waiting for a
# click. A prefix whose initialisation failed is not marked ready; the
# reason is printed. Each step has its limit, a few times what it takes
# (the initialisation about 11 s, a registry step a second); a step past
# it is ended and named, and the prefix's wine server ended too. Another
# run's preparation is waited for, as long as one takes at most.
kv_wine_prepare() {
    : "${WINEPREFIX:?set WINEPREFIX to the prefix of this build}"
    export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        if ! flock -w 300 9; then
            echo "wine prefix $WINEPREFIX: still being made ready by another run after 300 s" >&2
            exit 1
        fi
        [ -f "$WINEPREFIX/.keyvane-ready-2" ] && exit 0
        local log="$WINEPREFIX.init.log" key='HKCU\Software\Wine\X11 Driver' dbg='HKCU\Software\Wine\WineDbg'
        local boot=120 step=30
        : >"$log"
        kv_step "$boot" "wine prefix $WINEPREFIX: wine wineboot -i" "$log" wine wineboot -i || kv_wine_unready
        kv_step "$step" "wine prefix $WINEPREFIX: wineserver -w" "$log" wineserver -w || kv_wine_unready
        if [ ! -f "$WINEPREFIX/user.reg" ]; then
            echo "wine prefix $WINEPREFIX: initialisation wrote no user.reg, see $log" >&2
            exit 1
        fi
        kv_step "$step" "wine prefix $WINEPREFIX: Managed=N" "$log" wine reg add "$key" /v Managed /d N /f ||
            kv_wine_unready
        kv_step "$step" "wine prefix $WINEPREFIX: wineserver -w" "$log" wineserver -w || kv_wine_unready
        kv_step "$step" "wine prefix $WINEPREFIX: Managed read" "$log" wine reg query "$key" /v Managed ||
            kv_wine_unready
        if ! tr -d '\r' <"$log" | grep -qE 'Managed[[:space:]]+REG_SZ[[:space:]]+N$'; then
            echo "wine prefix $WINEPREFIX: could not set $key Managed to N, see $log" >&2
            exit 1
        fi
        kv_step "$step" "wine prefix $WINEPREFIX: ShowCrashDialog=0" "$log" \
            wine reg add "$dbg" /v ShowCrashDialog /t REG_DWORD /d 0 /f || kv_wine_unready
        kv_step "$step" "wine prefix $WINEPREFIX: wineserver -w" "$log" wineserver -w || kv_wine_unready
        kv_step "$step" "wine prefix $WINEPREFIX: ShowCrashDialog read" "$log" \
            wine reg query "$dbg" /v ShowCrashDialog || kv_wine_unready
        if ! tr -d '\r' <"$log" | grep -qE 'ShowCrashDialog[[:space:]]+REG_DWORD[[:space:]]+0x0$'; then
            echo "wine prefix $WINEPREFIX: could not turn off the crash dialog, see $log" >&2
            exit 1
        fi
        kv_step "$step" "wine prefix $WINEPREFIX: wineserver -w" "$log" wineserver -w || kv_wine_unready
        touch "$WINEPREFIX/.keyvane-ready-2"
    ) 9>"$WINEPREFIX.lock"
}

# kv_wine_unready: a step of the preparation failed (kv_step said which):
# the prefix's wine server goes too when the step had to be ended; leaves
# the preparation's subshell, failing.
kv_wine_unready() {
    [ "$KV_RC" -ne 124 ] || kv_wine_end
    exit 1
}

# kv_wine_end: ends the wine server of $WINEPREFIX, and only that one; a
# server that does not answer is left after 30 s.
kv_wine_end() {
    [ -n "${WINEPREFIX:-}" ] || return 0
    timeout -k 5 30 wineserver -k >/dev/null 2>&1 || true
}

# kv_wine_locale: exports the locale that wine's runs need. Wine turns
# file names and the environment into Windows' UTF-16 through the locale's
# character set, and in the C or POSIX locale (ASCII) it turns each byte
# past ASCII into another character: a program or a plug-in under a folder
# named with such a letter is not found, and a path handed over in the
# environment arrives changed. There LC_ALL becomes C.UTF-8 (when the
# system has it); any other locale stays as it is.
kv_wine_locale() {
    if [ "$(locale charmap 2>/dev/null)" = ANSI_X3.4-1968 ] &&
        [ "$(LC_ALL=C.UTF-8 locale charmap 2>/dev/null)" = UTF-8 ]; then
        export LC_ALL=C.UTF-8
    fi
}

# kv_winpath FILE: the Windows path of FILE, as wine in this prefix sees it
# (through kv_wine_locale's character set). Runs in a subshell.
kv_winpath() (
    : "${KV_WINEPREFIX:?no wine prefix: $KV_BUILD_DIR is not a Windows build tree}"
    kv_wine_locale
    export WINEPREFIX=$KV_WINEPREFIX WINEDEBUG=-all
    kv_wine_prepare
    local out rc=0
    # A second or so.
    out=$(timeout -k 5 60 winepath -w "$1") || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "FAIL winepath -w $1: $([ "$rc" -ne 124 ] || echo "still running after 60 s, ended; ")exit $rc" >&2
        kv_wine_end
        return 1
    fi
    tr -d '\r' <<<"$out"
    # A wine server started without a display would serve a later windowed
    # program of this prefix, on a virtual screen, with no display at all.
    [ -n "${DISPLAY:-}" ] || kv_wine_end
)

# kv_x TOOL ARG...: one call of an X tool, ended past 10 s (a tool that
# waits on an X server that does not answer would wait for ever).
kv_x() {
    timeout -k 5 10 "$@"
}

# kv_headless COMMAND...: runs COMMAND on a virtual X screen in the build's
# prefix (scripts/headless.sh says how), and gives its exit code.
kv_headless() {
    : "${KV_WINEPREFIX:?no wine prefix: $KV_BUILD_DIR is not a Windows build tree}"
    WINEPREFIX=$KV_WINEPREFIX "$KV_HEADLESS" "$@"
}
