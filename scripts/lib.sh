# The helpers that the scripts in scripts/ and the test scripts in tests/
# share: sourced by each. What they are, by kind:
#   set-up and builds   kv_setup, kv_configure, kv_build, kv_use_build,
#                       kv_source_epoch, kv_fuzz_targets
#   checks              kv_check (one "ok"/"FAIL" line), kv_pe_sans_checksum
#   time limits         kv_clock/kv_now (the one clock), kv_run_bounded,
#                       kv_limit, kv_outcome (the words for how it ended),
#                       kv_ctest_limit (the longest a ctest run may take),
#                       kv_script_limit (KEYVANE_LIMIT), kv_end_group,
#                       kv_alive, kv_group_alive, kv_on_exit
#   wine and X          kv_wine_prepare, kv_wine_end, kv_winpath,
#                       kv_headless, KV_WINE (scripts/wine-run.sh)
#
#   KEYVANE_BUILD=DIR   builds in DIR instead of the preset's own folder
#                       (build/<preset>); every script honours it.
#
# After kv_build, KV_BUILD_DIR is the build folder and KV_WINEPREFIX its
# wine prefix.

KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
KV_XVFB_SCREEN=${KV_XVFB_SCREEN:-1280x1024x24}

# kv_check WHAT EXPECTED SEEN: one line of a check script, "ok" with what
# was seen, or "FAIL" with both; a failure sets kv_failed, which the script
# exits with.
kv_failed=0
kv_check() {
    if [ "$2" = "$3" ]; then
        echo "ok   $1: $3"
    else
        echo "FAIL $1: expected \"$2\", got \"$3\""
        kv_failed=1
    fi
}

# kv_setup [native|windows|all]: installs what those tests need and is
# missing (nothing when all is there); all by default.
kv_setup() {
    "$KV_ROOT/scripts/setup.sh" "$@"
}

# kv_configure PRESET: configures the preset (in $KEYVANE_BUILD when set)
# and takes that folder as the build folder, without building.
kv_configure() {
    KV_BUILD_DIR=${KEYVANE_BUILD:-$KV_ROOT/build/$1}
    case $KV_BUILD_DIR in /*) ;; *) KV_BUILD_DIR=$PWD/$KV_BUILD_DIR ;; esac
    (cd "$KV_ROOT" && cmake --preset "$1" -B "$KV_BUILD_DIR" >/dev/null)
    kv_use_build "$KV_BUILD_DIR"
}

# kv_build PRESET [TARGET...]: configures the preset (in $KEYVANE_BUILD when
# set) and builds the targets, or everything.
kv_build() {
    local preset=$1
    shift
    kv_configure "$preset"
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$KV_BUILD_DIR" -j "$(nproc)" "${targets[@]}"
    kv_use_build "$KV_BUILD_DIR"
}

# kv_use_build DIR: takes DIR, already configured, as the build folder.
kv_use_build() {
    KV_BUILD_DIR=$(cd "$1" && pwd)
    # CMake defines the prefix (cmake/plugin.cmake); a native tree has none.
    KV_WINEPREFIX=$(sed -n 's/^KV_WINEPREFIX:PATH=//p' "$KV_BUILD_DIR/CMakeCache.txt" 2>/dev/null || true)
}

# The commit's time, for time stamps that do not depend on the clock:
# SOURCE_DATE_EPOCH when set, else the last commit's, else 0.
kv_source_epoch() {
    local src=${1:-$KV_ROOT}
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        echo "$SOURCE_DATE_EPOCH"
    elif git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        git -C "$src" log -1 --format=%ct
    else
        echo 0
    fi
}

# The limits of a prefix's preparation, each step's and the whole's: a
# fresh prefix's wineboot takes about 11 s, each of the 8 other steps a
# second or two. A step past its limit is ended (TERM, then KILL after
# KV_BOUNDED_GRACE, waiting at most 5 s more) and the preparation fails.
KV_WINEBOOT_LIMIT=120
KV_WINE_STEP_LIMIT=30
KV_PREPARE_LIMIT=$((KV_WINEBOOT_LIMIT + 8 * KV_WINE_STEP_LIMIT + 10))
# Another run that prepares the same prefix is waited for, its own
# preparation at most KV_PREPARE_LIMIT: the longest a preparation can take
# is the wait and then its own, KV_PREPARE_WAIT + KV_PREPARE_LIMIT.
KV_PREPARE_WAIT=$((KV_PREPARE_LIMIT + 30))

# kv_wine_prepare: makes $WINEPREFIX ready once (under a lock, so that
# parallel first uses do not race): initialised, with the X11 driver
# unmanaged so that closing a dialog costs no 2 s wait, and with no crash
# dialog, so that a program that faults ends instead of waiting for a
# click. A prefix whose initialisation failed is not marked ready; the
# reason is printed. Every step is bounded (the limits above); a step past
# its limit is ended and named, and the prefix's wine server ended too.
kv_wine_prepare() {
    : "${WINEPREFIX:?set WINEPREFIX to the prefix of this build}"
    export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
    mkdir -p "$(dirname "$WINEPREFIX")"
    (
        if ! flock -w "$KV_PREPARE_WAIT" 9; then
            echo "wine prefix $WINEPREFIX: still being made ready by another run after $KV_PREPARE_WAIT s" >&2
            exit 1
        fi
        [ -f "$WINEPREFIX/.keyvane-ready-2" ] && exit 0
        local log="$WINEPREFIX.init.log" key='HKCU\Software\Wine\X11 Driver' step_log="$WINEPREFIX.step.log"
        : >"$log"
        # step LIMIT COMMAND...: runs COMMAND, bounded, its output added to
        # the log; fails, naming it, when it fails or runs past LIMIT.
        step() {
            local limit=$1
            shift
            kv_run_bounded "$limit" "$step_log" "$@"
            cat "$step_log" >>"$log"
            rm -f "$step_log"
            [ "$KV_RC" -eq 0 ] && return 0
            echo "wine prefix $WINEPREFIX: \"$*\": $(kv_outcome); see $log:" >&2
            [ "$KV_RC" -ne 124 ] || kv_wine_end
            tail -n 5 "$log" >&2
            return 1
        }
        step "$KV_WINEBOOT_LIMIT" wine wineboot -i || exit 1
        step "$KV_WINE_STEP_LIMIT" wineserver -w || exit 1
        if [ ! -f "$WINEPREFIX/user.reg" ]; then
            echo "wine prefix $WINEPREFIX: initialisation wrote no user.reg, see $log" >&2
            exit 1
        fi
        step "$KV_WINE_STEP_LIMIT" wine reg add "$key" /v Managed /d N /f || exit 1
        step "$KV_WINE_STEP_LIMIT" wineserver -w || exit 1
        step "$KV_WINE_STEP_LIMIT" wine reg query "$key" /v Managed || exit 1
        if ! tr -d '\r' <"$log" | grep -qE 'Managed[[:space:]]+REG_SZ[[:space:]]+N$'; then
            echo "wine prefix $WINEPREFIX: could not set $key Managed to N, see $log" >&2
            exit 1
        fi
        step "$KV_WINE_STEP_LIMIT" wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f || exit 1
        step "$KV_WINE_STEP_LIMIT" wineserver -w || exit 1
        step "$KV_WINE_STEP_LIMIT" wine reg query 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog || exit 1
        if ! tr -d '\r' <"$log" | grep -qE 'ShowCrashDialog[[:space:]]+REG_DWORD[[:space:]]+0x0$'; then
            echo "wine prefix $WINEPREFIX: could not turn off the crash dialog, see $log" >&2
            exit 1
        fi
        step "$KV_WINE_STEP_LIMIT" wineserver -w || exit 1
        touch "$WINEPREFIX/.keyvane-ready-2"
    ) 9>"$WINEPREFIX.lock"
}

# kv_on_exit HANDLER: runs HANDLER (a command text) on the way out of this
# shell, also when it is ended by TERM, INT or HUP, whose exit codes it
# keeps (143, 130, 129): bash runs no EXIT trap on a signal that it does
# not trap.
kv_on_exit() {
    trap "$1" EXIT
    trap 'exit 143' TERM
    trap 'exit 130' INT
    trap 'exit 129' HUP
}

# kv_clock: sets KV_NOW to the time in milliseconds, the clock of every
# limit here; kv_now prints it. Neither forks: the waits below read the
# clock in a loop while a signal may come, and a trap that bash ran while
# it was starting a command substitution there broke that substitution
# ("unexpected EOF while looking for matching `)'") and lost the signal.
kv_clock() {
    KV_NOW=$((${EPOCHREALTIME/[.,]/} / 1000))
}
kv_now() {
    kv_clock
    echo "$KV_NOW"
}

# kv_run_bounded SECONDS LOG COMMAND...: runs COMMAND (a program or a
# shell function) with its output in LOG (or, with LOG "-", where this
# shell's goes), in a process group of its own, and waits, polling, until
# it ends or SECONDS have passed. Then whatever is left of that group (the
# command itself after a time-out, or what it left behind) is ended: TERM,
# and KILL after KV_BOUNDED_GRACE seconds (2). KV_RC is its exit code, or
# 124 when it had to be ended, and kv_outcome says which for a message.
# Returns 0. This shell ended meanwhile by TERM, INT or HUP ends that
# group first, then takes the signal as it would have (its own trap for
# it, or its end): a group of its own gets none of the signals that a
# terminal or a parent sends this shell's. The traps for that are set
# before COMMAND starts: a signal that came after the start and before
# them would end this shell and leave the whole group running.
kv_run_bounded() {
    local limit=$1 log=$2
    shift 2
    KV_RC=''
    KV_LIMIT=$limit
    kv_bounded_traps=$(trap -p TERM INT HUP)
    kv_bounded_group=''
    kv_bounded_last=${!:-}
    trap 'kv_bounded_signal TERM' TERM
    trap 'kv_bounded_signal INT' INT
    trap 'kv_bounded_signal HUP' HUP
    # With job control on, a background job is made a process group of its
    # own, whose id is its pid; a shell function runs in it as a subshell.
    local monitor=0
    [[ $- == *m* ]] && monitor=1
    set -m
    if [ "$log" = - ]; then
        "$@" &
    else
        "$@" >"$log" 2>&1 &
    fi
    local pid=$!
    kv_bounded_group=$pid
    [ $monitor -eq 1 ] || set +m
    kv_clock
    local end=$((KV_NOW + limit * 1000))
    while kill -0 "$pid" 2>/dev/null; do
        kv_clock
        if [ "$KV_NOW" -gt "$end" ]; then
            KV_RC=124
            break
        fi
        sleep 0.05
    done
    kv_end_group "$pid" || true
    trap - TERM INT HUP
    eval "$kv_bounded_traps"
    if [ -z "$KV_RC" ]; then
        KV_RC=0
        wait "$pid" || KV_RC=$?
    else
        wait "$pid" 2>/dev/null || true
    fi
    return 0
}

# kv_bounded_signal SIGNAL: a bounded run's shell got SIGNAL. One that came
# while the command was being started (its trap runs once the start is
# done, before its pid is noted) finds the new job in $!.
kv_bounded_signal() {
    local group=$kv_bounded_group
    [ -n "$group" ] || [ "${!:-}" = "$kv_bounded_last" ] || group=$!
    [ -z "$group" ] || kv_end_group "$group" || true
    trap - TERM INT HUP
    eval "$kv_bounded_traps"
    kill -s "$1" "$BASHPID"
}

# kv_outcome: how the last bounded run ended, in the words of every
# message here: "still running after SECONDS s, ended" or "exit CODE".
kv_outcome() {
    if [ "$KV_RC" -eq 124 ]; then
        echo "still running after $KV_LIMIT s, ended"
    else
        echo "exit $KV_RC"
    fi
}

# kv_ctest_limit DIR [CTEST_ARGS...]: the seconds that a run of ctest in
# DIR with these arguments may take at most: the TIMEOUTs of the tests it
# selects and of the set-up tests they require, and a minute for ctest
# itself. A step that runs ctest is bounded by it, so that a test's own
# TIMEOUT, not the step's limit, ends a test that hangs.
kv_ctest_limit() {
    local dir=$1
    shift
    python3 - "$(ctest --test-dir "$dir" --show-only=json-v1 "$@")" \
        "$(ctest --test-dir "$dir" --show-only=json-v1)" <<'PY'
import json, sys
# ctest may print a line of its own ("Internal ctest changing into
# directory") before the document.
def tests(text):
    return json.loads(text[text.index("{"):])["tests"]
chosen = tests(sys.argv[1])
every = tests(sys.argv[2])
def props(test):
    return {p["name"]: p["value"] for p in test.get("properties", [])}
names = {t["name"] for t in chosen}
needed = set()
for t in chosen:
    needed.update(props(t).get("FIXTURES_REQUIRED", []))
for t in every:
    if set(props(t).get("FIXTURES_SETUP", [])) & needed:
        names.add(t["name"])
print(60 + sum(int(props(t).get("TIMEOUT", 1500)) for t in every if t["name"] in names))
PY
}

# kv_limit SECONDS WHAT COMMAND...: runs COMMAND bounded (kv_run_bounded),
# its output where this shell's goes; past SECONDS it is ended and a FAIL
# line on stderr names WHAT. Returns COMMAND's exit code, 124 after a
# time-out.
kv_limit() {
    local limit=$1 what=$2
    shift 2
    kv_run_bounded "$limit" - "$@"
    [ "$KV_RC" -ne 124 ] || echo "FAIL $what: $(kv_outcome)" >&2
    return "$KV_RC"
}

# kv_script_limit: KV_SCRIPT_LIMIT, the limit of a whole long run of a
# script here (the full soak, the benchmark) in seconds: KEYVANE_LIMIT, or
# 1800 by default; exits with 2 when KEYVANE_LIMIT is no number.
kv_script_limit() {
    KV_SCRIPT_LIMIT=${KEYVANE_LIMIT:-1800}
    if ! [[ "$KV_SCRIPT_LIMIT" =~ ^[0-9]+$ ]]; then
        echo "KEYVANE_LIMIT must be a number of seconds" >&2
        exit 2
    fi
}

# kv_alive PID: whether process PID runs (one that has ended but is not
# yet reaped does not count).
kv_alive() {
    local state
    state=$(ps -o stat= -p "$1" 2>/dev/null) && [ -n "$state" ] && [[ $state != Z* ]]
}

# kv_group_alive PGID: whether a process of that group still runs (one
# that has ended but is not yet reaped does not count).
kv_group_alive() {
    ps -eo pgid=,stat= | awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}

# kv_end_group PGID: ends every process left in the process group PGID (one
# that this shell made): TERM, so that their clean-up runs, then KILL after
# KV_BOUNDED_GRACE seconds (2) for what is still there, and waits until
# none runs (a killed process takes a moment to go).
kv_end_group() {
    local group=$1 signal=TERM
    kv_group_alive "$group" || return 0
    kill -TERM -- "-$group" 2>/dev/null || true
    kv_clock
    local end=$((KV_NOW + ${KV_BOUNDED_GRACE:-2} * 1000))
    while kv_group_alive "$group"; do
        kv_clock
        if [ $signal = TERM ] && [ "$KV_NOW" -gt "$end" ]; then
            signal=KILL
            kill -KILL -- "-$group" 2>/dev/null || true
        elif [ $signal = KILL ]; then
            # What forked while the group was being killed goes too.
            kill -KILL -- "-$group" 2>/dev/null || true
            if [ "$KV_NOW" -gt $((end + 5000)) ]; then
                echo "process group $group: still running 5 s after KILL:" >&2
                ps -eo pid=,pgid=,stat=,args= | awk -v g="$group" '$2 == g' >&2
                return 1
            fi
        fi
        sleep 0.05
    done
}

# kv_wine_end: ends the wine server of $WINEPREFIX, and only that one.
kv_wine_end() {
    [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1 || true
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
    WINEPREFIX=$KV_WINEPREFIX kv_wine_prepare
    local out err
    out=$(mktemp)
    err=$(mktemp)
    # A wine program on a ready prefix starts in a second or so.
    WINEPREFIX=$KV_WINEPREFIX WINEDEBUG=-all kv_run_bounded 60 "$out" \
        sh -c 'exec winepath -w "$1" 2>"$2"' winepath "$1" "$err"
    if [ "$KV_RC" -ne 0 ]; then
        echo "FAIL winepath -w $1: $(kv_outcome)" >&2
        tail -n 5 "$err" >&2
        rm -f "$out" "$err"
        WINEPREFIX=$KV_WINEPREFIX kv_wine_end
        return 1
    fi
    tr -d '\r' <"$out"
    rm -f "$out" "$err"
    # A wine server started without a display would serve a later windowed
    # program of this prefix, on a virtual screen, with no display at all.
    [ -n "${DISPLAY:-}" ] || WINEPREFIX=$KV_WINEPREFIX kv_wine_end
)

# kv_plain_tmp: the folder for temporary files whose paths go to a tool that
# does not quote them, or to a Windows program (whose ANSI arguments hold
# no letter outside its code page): TMPDIR where its path is of plain
# characters, else /tmp.
kv_plain_tmp() {
    local tmp=${TMPDIR:-/tmp}
    [[ $tmp =~ ^[A-Za-z0-9_./+-]+$ ]] || tmp=/tmp
    echo "$tmp"
}

# kv_headless COMMAND...: runs COMMAND (a program, not a shell function) on
# a virtual X screen, with WINEPREFIX set to the build's prefix and the
# locale that kv_wine_locale gives wine; the prefix's wine server is ended
# before the screen goes (so that none of wine's processes is left talking
# to a closed display), and again on the way out, however COMMAND ends
# (also when the run itself is ended with TERM or INT). Runs in a
# subshell: the caller's traps and environment stay
# as they are. xvfb-run keeps its X authority in a folder of kv_headless's
# own, removed on the way out too (xvfb-run itself leaves it when it is
# ended by a signal); COMMAND sees the caller's TMPDIR. With
# KV_HEADLESS_USE_DISPLAY=1 and a DISPLAY, runs on that display.
kv_headless() (
    : "${KV_WINEPREFIX:?no wine prefix: $KV_BUILD_DIR is not a Windows build tree}"
    export WINEPREFIX=$KV_WINEPREFIX
    kv_wine_locale
    xvfb_tmp=''
    kv_on_exit 'kv_wine_end; [ -z "$xvfb_tmp" ] || rm -rf "$xvfb_tmp"'
    if [ "${KV_HEADLESS_USE_DISPLAY:-0}" = 1 ] && [ -n "${DISPLAY:-}" ]; then
        "$@"
    else
        # xvfb-run hands Xvfb the path of its X authority file, made under
        # TMPDIR, unquoted.
        xvfb_tmp=$(mktemp -d "$(kv_plain_tmp)/keyvane-xvfb.XXXXXX")
        TMPDIR=$xvfb_tmp xvfb-run -a -s "-screen 0 $KV_XVFB_SCREEN" bash -c '
            if [ -n "$1" ]; then export TMPDIR=$1; else unset TMPDIR; fi
            shift
            "$@"; rc=$?; wineserver -k >/dev/null 2>&1; exit $rc' headless "${TMPDIR:-}" "$@"
    fi
)

# Runs a Windows program under wine in $WINEPREFIX, preparing the prefix
# on first use: KV_WINE PROGRAM [ARG...], e.g. under kv_headless.
KV_WINE=$KV_ROOT/scripts/wine-run.sh

# The fuzz targets and each one's extra libFuzzer arguments, from the one
# list that CMake reads too: KV_FUZZ_TARGETS and KV_FUZZ_ARGS[target].
kv_fuzz_targets() {
    KV_FUZZ_TARGETS=()
    declare -gA KV_FUZZ_ARGS=()
    local name args
    while read -r name args; do
        case $name in ''|'#'*) continue ;; esac
        KV_FUZZ_TARGETS+=("$name")
        KV_FUZZ_ARGS[$name]=$args
    done <"$KV_ROOT/tests/fuzz/targets.txt"
}

# kv_pe_sans_checksum FILE: FILE's bytes with its PE header checksum zeroed
# (signing recomputes that field, and removing a signature leaves it).
kv_pe_sans_checksum() {
    local at
    at=$("$KV_ROOT/cmake/pe-checksum.sh" --offset "$1")
    head -c "$at" "$1"
    printf '\000\000\000\000'
    tail -c +"$((at + 5))" "$1"
}
