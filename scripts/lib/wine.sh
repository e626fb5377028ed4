# Wine and X: a build's wine prefix, Windows paths, wine's locale and the
# virtual X screen that the Windows programs run on.
#   kv_wine_prepare         makes $WINEPREFIX ready once (wine-prefix.reg)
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
# parallel first uses do not race): initialised, then the values of
# scripts/lib/wine-prefix.reg imported (the X11 driver unmanaged, no crash
# dialog; that file says why), and the prefix's server ended so that it
# writes them to user.reg, where each must then stand. The prefix is marked
# ready by a copy of that file, so a prefix made with other values is made
# ready again. A preparation that failed leaves no mark, and its reason is
# printed. Each step has a limit a few times what it takes (wineboot about
# 10 s, each other step a second or two), all of them together below the
# TIMEOUT of wine_prefix, the CTest test that prepares; a step past its
# limit is named, and the prefix's server ended. Another run's preparation
# is waited for without a limit of its own: its steps have theirs, and its
# lock goes with it however it ends.
kv_wine_prepare() {
    : "${WINEPREFIX:?set WINEPREFIX to the prefix of this build}"
    export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    mkdir -p "$(dirname "$WINEPREFIX")"
    local reg
    reg=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine-prefix.reg
    (
        if ! flock -n 9; then
            echo "wine prefix $WINEPREFIX: being made ready by another run, waiting for it" >&2
            flock 9
        fi
        ! cmp -s "$reg" "$WINEPREFIX/.keyvane-ready.reg" || exit 0
        kv_wine_locale
        local log="$WINEPREFIX.init.log" what="wine prefix $WINEPREFIX"
        rm -f "$WINEPREFIX/.keyvane-ready.reg"
        : >"$log"
        kv_step 60 "$what: wine wineboot -i" "$log" wine wineboot -i || kv_wine_unready
        # regedit takes a Windows path: it is given the file's name, from
        # inside its folder (a checkout's path can hold any letter).
        kv_step 20 "$what: wine regedit /S wine-prefix.reg" "$log" \
            env -C "$(dirname "$reg")" wine regedit /S wine-prefix.reg || kv_wine_unready
        kv_step 20 "$what: wineserver -w" "$log" wineserver -w || kv_wine_unready
        if [ ! -f "$WINEPREFIX/user.reg" ]; then
            echo "$what: wine wineboot -i wrote no user.reg, see $log" >&2
            exit 1
        fi
        # regedit answers 0 whatever it made of the file.
        local missing
        if ! missing=$(kv_wine_reg_missing "$reg" "$WINEPREFIX/user.reg"); then
            sed 's/^/  not in user.reg: /' <<<"$missing" >&2
            echo "$what: wine regedit /S did not set what $reg holds, see $log" >&2
            exit 1
        fi
        cp "$reg" "$WINEPREFIX/.keyvane-ready.reg"
    ) 9>"$WINEPREFIX.lock"
}

# kv_wine_reg_missing REG USER_REG: prints each value line of REG (a
# REGEDIT4 file) that wine's USER_REG does not hold as it stands, and fails
# when there is one. Wine writes a value line as regedit's file has it; each
# value's name here is its key's alone.
kv_wine_reg_missing() {
    local line rc=0
    while IFS= read -r line; do
        line=${line%$'\r'}
        [[ $line == '"'* ]] || continue
        grep -qxF -- "$line" "$2" || { echo "$line"; rc=1; }
    done <"$1"
    return $rc
}

# kv_wine_unready: a step of the preparation failed (kv_step said which):
# the prefix's wine server goes too when the step had to be ended; leaves
# the preparation's subshell, failing.
kv_wine_unready() {
    [ "$KV_RC" -ne 124 ] && [ "$KV_RC" -ne 137 ] || kv_wine_end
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
    out=$(timeout --verbose -k 5 20 winepath -w "$1") || rc=$?
    if [ "$rc" -ne 0 ]; then
        echo "FAIL winepath -w $1: $(kv_status_said "$rc" 20)" >&2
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
