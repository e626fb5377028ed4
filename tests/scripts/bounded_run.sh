#!/usr/bin/env bash
# Checks the run helpers of scripts/lib.sh with plain processes: a bounded
# run ends the whole tree it started (after a time-out, and what a command
# that ended left behind), one that ignores TERM too, and passes the exit
# code on; kv_limit names what timed out; a shell ended by TERM, INT or HUP
# in the middle of a bounded run ends the run's tree too, and then runs its
# own trap or ends as it would have; kv_headless leaves the caller's traps
# and environment as they were and ends its prefix's wine server on every
# way out. The wine server here is a stand-in on PATH that only notes how
# it was called.
#
# No check here depends on how fast the machine is. A time-out is checked
# on lib.sh's clock (kv_clock) made to jump an hour ahead once the command
# has set up all that the check is about (it then creates $work/ready), so
# the run is ended right after that and never before, however slowly a
# loaded machine starts it; its real limit, the same for every case
# (limit), is only a net for a command that never gets ready. A shell
# signalled during a bounded run is signalled once the run's processes
# are all there.
#   bounded_run.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KV_BOUNDED_GRACE=1
limit=20
# lib.sh's own clock, as kv_real_clock.
eval "$(declare -f kv_clock | sed '1s/^kv_clock/kv_real_clock/')"
kv_clock() {
    kv_real_clock
    if [ -e "$work/ready" ]; then
        KV_NOW=$((KV_NOW + 3600000))
    fi
}
# unready: the clock is the real one again, for the next case.
unready() { rm -f "$work/ready"; }

# noted FILE COUNT: waits until FILE has COUNT lines (limit at most, a net
# for a process that never starts).
noted() {
    kv_real_clock
    local end=$((KV_NOW + limit * 1000))
    while [ "$(wc -l <"$1")" -lt "$2" ] && [ "$KV_NOW" -lt "$end" ]; do
        sleep 0.05
        kv_real_clock
    done
}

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

# A tree three deep, each level noting its pid, that would run 300 s;
# ready once the last is noted.
tree() {
    local pids=$1
    sleep 300 &
    echo $! >>"$pids"
    bash -c 'echo $$ >>"$1"; sleep 300 & echo $! >>"$1"; touch "$2"; wait' tree "$pids" "$work/ready" &
    wait
}
kv_run_bounded $limit "$work/tree.log" tree "$work/tree.pids"
unready
kv_check "bounded run of a tree past its limit: exit code" 124 "$KV_RC"
kv_check "tree noted its processes" 3 "$(wc -l <"$work/tree.pids")"
kv_check "processes of the tree after the time-out" gone "$(gone "$work/tree.pids")"

# A child that ignores TERM goes with KILL, after the grace; ready once it
# ignores TERM.
stubborn() {
    bash -c 'trap "" TERM; echo $$ >>"$1"; touch "$2"; while :; do sleep 0.1; done' stubborn "$1" \
        "$work/ready" &
    wait
}
kv_run_bounded $limit "$work/stubborn.log" stubborn "$work/stubborn.pids"
unready
kv_check "bounded run of a child that ignores TERM: exit code" 124 "$KV_RC"
kv_check "child that ignores TERM noted itself" 1 "$(wc -l <"$work/stubborn.pids")"
kv_check "child that ignores TERM after the time-out" gone "$(gone "$work/stubborn.pids")"

# A command that ends in time keeps its exit code; what it left behind in
# its group is ended all the same.
leaves() {
    sleep 300 &
    echo $! >>"$1"
    return 3
}
kv_run_bounded $limit "$work/leaves.log" leaves "$work/leaves.pids"
kv_check "bounded run that ends with 3: exit code" 3 "$KV_RC"
kv_check "what it left behind" gone "$(gone "$work/leaves.pids")"
kv_run_bounded $limit "$work/out.log" bash -c 'echo seen; exit 0'
kv_check "bounded run that ends with 0: exit code" 0 "$KV_RC"
kv_check "its output in the log" seen "$(cat "$work/out.log")"

# kv_limit: the output where the caller's goes, the exit code passed on,
# and a time-out named.
rc=0
out=$(kv_limit $limit "a sleeper" bash -c 'echo started; touch "$1"; exec sleep 300' sleeper \
    "$work/ready" 2>&1) || rc=$?
unready
kv_check "kv_limit past its limit: exit code" 124 "$rc"
kv_check "kv_limit past its limit: output" "started
FAIL a sleeper: still running after $limit s, ended" "$out"
rc=0
out=$(kv_limit $limit "a quick one" bash -c 'echo seen; exit 4') || rc=$?
kv_check "kv_limit that ends with 4: exit code" 4 "$rc"
kv_check "kv_limit that ends with 4: output" seen "$out"

# A shell ended by a signal during a bounded run ends the run's group
# (which gets none of the signals sent to the shell) and then takes the
# signal as it would have: its own trap for it, or its end by it. Each
# signal comes once the tree is all there, after its start: the subject
# sets its traps before that.
cat >"$work/subject.sh" <<'SH'
# subject.sh ROOT TRAPPED SIGNAL FILES: a bounded run of a three-deep
# tree whose processes are noted in FILES.pids; with TRAPPED yes, a trap
# for SIGNAL first.
source "$1/scripts/lib.sh"
[ "$2" = no ] || trap 'echo trapped; exit 99' "$3"
tree() {
    sleep 300 &
    echo $! >>"$1"
    bash -c 'echo $$ >>"$1"; sleep 300 & echo $! >>"$1"; wait' tree "$1" &
    wait
}
kv_run_bounded 30 "$4.log" tree "$4.pids"
echo "the bounded run ended by itself"
SH
for signal in TERM INT HUP; do
    for trapped in yes no; do
        case=$work/$signal-$trapped
        : >"$case.pids"
        # Each signal taken by default, as a shell started from a terminal
        # takes it: a background job of a shell without job control (this
        # one, or whatever started it) would start with INT ignored, and
        # nohup ignores HUP, and bash cannot trap a signal it was started
        # with ignored.
        env --default-signal=TERM,INT,HUP \
            bash "$work/subject.sh" "$KV_ROOT" "$trapped" "$signal" "$case" >"$case.out" 2>&1 &
        subject=$!
        noted "$case.pids" 3
        kill -s "$signal" "$subject" 2>/dev/null || true
        rc=0
        wait "$subject" 2>/dev/null || rc=$?
        what="$signal during a bounded run, the shell's trap for it: $trapped"
        kv_check "$what: exit code" "$([ $trapped = yes ] && echo 99 || echo $((128 + $(kill -l "$signal"))))" "$rc"
        kv_check "$what: its output" "$([ $trapped = yes ] && echo trapped || true)" "$(cat "$case.out")"
        kv_check "$what: the run's processes noted" 3 "$(wc -l <"$case.pids")"
        kv_check "$what: the run's processes" gone "$(gone "$case.pids")"
    done
done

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
# Ready once its command runs: kv_headless has set its traps by then.
KV_HEADLESS_USE_DISPLAY=1 DISPLAY=:kv-test \
    kv_run_bounded $limit "$work/headless.log" kv_headless \
    bash -c 'echo $$ >"$1"; touch "$2"; sleep 300' headless "$work/headless.pids" "$work/ready"
unready
kv_check "bounded kv_headless: its command noted itself" 1 "$(cat "$work/headless.pids" 2>/dev/null | wc -l)"
kv_check "bounded kv_headless past its limit: exit code" 124 "$KV_RC"
kv_check "its command after the time-out" gone "$(gone "$work/headless.pids")"
kv_check "wine server ended after the time-out, of the build's prefix" "$work/prefix -k" \
    "$(cat "$work/wineserver.log")"
exit $kv_failed
