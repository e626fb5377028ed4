#!/usr/bin/env bash
# Checks the run helpers of scripts/lib.sh with plain processes: a bounded
# run ends the whole tree it started (after a time-out, and what a command
# that ended left behind), one that ignores TERM too, and passes the exit
# code on; kv_headless leaves the caller's traps and environment as they
# were and ends its prefix's wine server on every way out. The wine server
# here is a stand-in on PATH that only notes how it was called.
#   bounded_run.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KV_BOUNDED_GRACE=1

# gone PIDFILE: "gone" when no process listed in PIDFILE still runs, else
# the ones that do (which are then ended, by their pid).
gone() {
    local pid left=()
    while read -r pid; do
        if [ -r "/proc/$pid/stat" ] && ! awk '{ exit $3 == "Z" ? 0 : 1 }' "/proc/$pid/stat" 2>/dev/null; then
            left+=("$pid")
        fi
    done <"$1"
    if [ ${#left[@]} -eq 0 ]; then
        echo gone
    else
        kill -KILL "${left[@]}" 2>/dev/null || true
        echo "still running: ${left[*]}"
    fi
}

# A tree three deep, each level noting its pid, that would run 300 s.
tree() {
    local pids=$1
    sleep 300 &
    echo $! >>"$pids"
    bash -c 'echo $$ >>"$1"; sleep 300 & echo $! >>"$1"; wait' tree "$pids" &
    wait
}
kv_run_bounded 1 "$work/tree.log" tree "$work/tree.pids"
kv_check "bounded run of a tree past its limit: exit code" 124 "$KV_RC"
kv_check "tree noted its processes" 3 "$(wc -l <"$work/tree.pids")"
kv_check "processes of the tree after the time-out" gone "$(gone "$work/tree.pids")"

# A child that ignores TERM goes with KILL, after the grace.
stubborn() {
    bash -c 'trap "" TERM; echo $$ >>"$1"; while :; do sleep 0.1; done' stubborn "$1" &
    wait
}
kv_run_bounded 1 "$work/stubborn.log" stubborn "$work/stubborn.pids"
kv_check "bounded run of a child that ignores TERM: exit code" 124 "$KV_RC"
kv_check "child that ignores TERM after the time-out" gone "$(gone "$work/stubborn.pids")"

# A command that ends in time keeps its exit code; what it left behind in
# its group is ended all the same.
leaves() {
    sleep 300 &
    echo $! >>"$1"
    return 3
}
kv_run_bounded 30 "$work/leaves.log" leaves "$work/leaves.pids"
kv_check "bounded run that ends with 3: exit code" 3 "$KV_RC"
kv_check "what it left behind" gone "$(gone "$work/leaves.pids")"
kv_run_bounded 30 "$work/out.log" bash -c 'echo seen; exit 0'
kv_check "bounded run that ends with 0: exit code" 0 "$KV_RC"
kv_check "its output in the log" seen "$(cat "$work/out.log")"

# kv_headless on a display (so no X server is started), with a stand-in
# wine server on PATH that notes each call's prefix and arguments.
mkdir "$work/bin"
cat >"$work/bin/wineserver" <<'SH'
#!/bin/sh
echo "$WINEPREFIX $*" >>"$KV_TEST_WINESERVER_LOG"
SH
chmod +x "$work/bin/wineserver"
export PATH="$work/bin:$PATH" KV_TEST_WINESERVER_LOG="$work/wineserver.log"
KV_WINEPREFIX=$work/prefix
caller_trap='rm -rf "$work"; : kept by the caller'
trap "$caller_trap" EXIT
WINEPREFIX=$work/callers-own-prefix
rc=0
KV_HEADLESS_USE_DISPLAY=1 DISPLAY=:kv-test kv_headless bash -c 'echo "$WINEPREFIX" >"$1"; exit 5' \
    headless "$work/seen-prefix" || rc=$?
kv_check "kv_headless passes on the exit code" 5 "$rc"
kv_check "WINEPREFIX the command saw" "$work/prefix" "$(cat "$work/seen-prefix")"
kv_check "caller's EXIT trap after kv_headless" "trap -- '$caller_trap' EXIT" "$(trap -p EXIT)"
kv_check "caller's WINEPREFIX after kv_headless" "$work/callers-own-prefix" "$WINEPREFIX"
kv_check "wine server ended on the way out, of the build's prefix" "$work/prefix -k" \
    "$(cat "$work/wineserver.log")"

# Ended by a time-out, kv_headless still ends its prefix's wine server.
: >"$work/wineserver.log"
KV_HEADLESS_USE_DISPLAY=1 DISPLAY=:kv-test \
    kv_run_bounded 1 "$work/headless.log" kv_headless bash -c 'echo $$ >"$1"; sleep 300' \
    headless "$work/headless.pids"
kv_check "bounded kv_headless past its limit: exit code" 124 "$KV_RC"
kv_check "its command after the time-out" gone "$(gone "$work/headless.pids")"
kv_check "wine server ended after the time-out, of the build's prefix" "$work/prefix -k" \
    "$(cat "$work/wineserver.log")"
exit $kv_failed
