#!/usr/bin/env bash
# Checks the bounded runs of scripts/lib/bounded.sh with plain processes: a
# bounded run ends the whole tree it started (after a time-out, and what a
# command that ended left behind), one that ignores TERM too, and passes
# the exit code and the output on; kv_step names what failed; a whole run's
# deadline cuts a step and a wait; kv_wait_until polls until success or
# its time; a shell ended by TERM, INT or HUP in the middle of a bounded run
# ends the run's tree too, and then runs its own trap or ends as it would
# have; scripts/headless.sh passes the exit code on and ends its prefix's
# wine server on every way out. The wine server here is a stand-in on PATH
# that only notes how it was called.
#
# No check here depends on how fast the machine is. Each time-out is
# forced: once the command has set up all that the check is about, one of
# its processes runs $work/expire, which has the run's timeout take its
# timer as expired, so the run is ended right after that and never before,
# however slowly a loaded machine starts it; the real limit of each case
# (bounded_run.case) is only a net for a command that never gets ready. A
# shell signalled during a bounded run is signalled once the run's
# processes are all there. Real time is taken only where it is the point:
# the grace that what ignores TERM has before KILL, and the one second that
# a cut past the deadline, or a wait of one second, leaves.
#   bounded_run.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
kv_deadline "${KV_SECONDS[bounded_run]}"
limit=${KV_SECONDS[bounded_run.case]}

# expire: the bounded run that this process belongs to has its time-out
# now. Coreutils' timeout leads the run's process group and takes ALRM for
# its timer having expired; a group led by anything else is signalled
# nothing (ALRM would end that leader), and the run then meets its net.
cat >"$work/expire" <<'SH'
#!/usr/bin/env bash
group=$(ps -o pgid= -p $$ | tr -d ' ')
leader=$(ps -o comm= -p "$group" || true)
if [ "$leader" != timeout ]; then
    echo "expire: process group $group is led by \"$leader\", not by timeout" >&2
    exit 1
fi
kill -ALRM "$group"
SH
# tree PIDS THEN: a tree three deep that would run 300 s, each of its four
# processes noting its pid in PIDS; the deepest runs THEN once all are.
cat >"$work/tree" <<'SH'
#!/usr/bin/env bash
echo $$ >>"$1"
sleep 300 &
echo $! >>"$1"
bash -c 'echo $$ >>"$1"; sleep 300 & echo $! >>"$1"; "$2"; wait' tree "$1" "$2" &
wait
SH
# stubborn PIDS THEN: a child that ignores TERM, noted in PIDS, runs THEN;
# this script itself goes with TERM.
cat >"$work/stubborn" <<'SH'
#!/usr/bin/env bash
bash -c 'trap "" TERM; echo $$ >>"$1"; "$2"; while :; do sleep 0.1; done' stubborn "$1" "$2" &
wait
SH
chmod +x "$work/expire" "$work/tree" "$work/stubborn"

# has_lines FILE COUNT: whether FILE has COUNT lines or more.
has_lines() {
    [ "$(wc -l <"$1")" -ge "$2" ]
}
# ended PID: whether process PID has ended.
ended() {
    ! kv_alive "$1"
}
# noted FILE COUNT: waits until FILE has COUNT lines (limit at most, a net
# for a process that never starts).
noted() {
    kv_wait_until "$limit" has_lines "$1" "$2" || true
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

# Past its limit, a tree is ended whole.
: >"$work/tree.pids"
kv_run_bounded "$limit" "$work/tree.log" "$work/tree" "$work/tree.pids" "$work/expire"
kv_check "bounded run of a tree past its limit: exit code" 124 "$KV_RC"
kv_check "bounded run of a tree past its limit: outcome" "still running after $limit s, ended" "$(kv_outcome)"
kv_check "tree noted its processes" 4 "$(wc -l <"$work/tree.pids")"
kv_check "processes of the tree after the time-out" gone "$(gone "$work/tree.pids")"
kv_check "tree's log (expire found its timeout)" "" "$(cat "$work/tree.log")"

# What ignores TERM goes with KILL after the grace: a child of the command,
# left once the command went with TERM (the end of the run's group kills
# it), and the command itself (timeout kills the group, itself with it).
: >"$work/stubborn.pids"
kv_run_bounded "$limit" "$work/stubborn.log" "$work/stubborn" "$work/stubborn.pids" "$work/expire"
kv_check "bounded run of a child that ignores TERM: exit code" 124 "$KV_RC"
kv_check "child that ignores TERM noted itself" 1 "$(wc -l <"$work/stubborn.pids")"
kv_check "child that ignores TERM after the time-out" gone "$(gone "$work/stubborn.pids")"
: >"$work/deaf.pids"
kv_run_bounded "$limit" "$work/deaf.log" \
    bash -c 'trap "" TERM; echo $$ >>"$1"; "$2"; while :; do sleep 0.1; done' deaf "$work/deaf.pids" "$work/expire"
kv_check "bounded run of a command that ignores TERM: exit code" 124 "$KV_RC"
kv_check "command that ignores TERM noted itself" 1 "$(wc -l <"$work/deaf.pids")"
kv_check "command that ignores TERM after the time-out" gone "$(gone "$work/deaf.pids")"

# A command that ends in time keeps its exit code; what it left behind in
# its group is ended all the same. Its output is added to the log, and the
# caller's traps are as they were.
: >"$work/leaves.pids"
kv_run_bounded "$limit" "$work/leaves.log" bash -c 'sleep 300 & echo $! >>"$1"; exit 3' leaves "$work/leaves.pids"
kv_check "bounded run that ends with 3: exit code" 3 "$KV_RC"
kv_check "bounded run that ends with 3: outcome" "exit 3" "$(kv_outcome)"
kv_check "it noted what it left behind" 1 "$(wc -l <"$work/leaves.pids")"
kv_check "what it left behind" gone "$(gone "$work/leaves.pids")"
echo before >"$work/out.log"
kv_run_bounded "$limit" "$work/out.log" bash -c 'echo seen; echo "seen on stderr" >&2; exit 0'
kv_check "bounded run that ends with 0: exit code" 0 "$KV_RC"
kv_check "its output added to the log" "before
seen
seen on stderr" "$(cat "$work/out.log")"
kv_check "bounded run with the log \"-\": its output where the caller's goes" "seen" \
    "$(kv_run_bounded "$limit" - bash -c 'echo seen')"
(
    trap 'echo caller' TERM
    trap -p TERM INT HUP >"$work/traps.before"
    kv_run_bounded "$limit" - true
    trap -p TERM INT HUP >"$work/traps.after"
)
kv_check "the caller's trap before a bounded run" 1 "$(grep -c "'echo caller'" "$work/traps.before")"
kv_check "the caller's traps after a bounded run" "$(cat "$work/traps.before")" "$(cat "$work/traps.after")"

# kv_step: the output to the log or where the caller's goes, the exit code
# passed on, and a failure named on stderr, with the log's last lines.
rc=0
out=$(kv_step "$limit" "a sleeper" - bash -c 'echo started; "$1"; exec sleep 300' sleeper "$work/expire" \
    2>"$work/sleeper.err") || rc=$?
kv_check "kv_step past its limit: exit code" 124 "$rc"
kv_check "kv_step past its limit: output" started "$out"
kv_check "kv_step past its limit: its failure" "FAIL a sleeper: still running after $limit s, ended" \
    "$(cat "$work/sleeper.err")"
rc=0
out=$(kv_step "$limit" "a quick one" - bash -c 'echo seen; exit 4' 2>"$work/quick.err") || rc=$?
kv_check "kv_step that ends with 4: exit code" 4 "$rc"
kv_check "kv_step that ends with 4: output" seen "$out"
kv_check "kv_step that ends with 4: its failure" "FAIL a quick one: exit 4" "$(cat "$work/quick.err")"
rc=0
out=$(kv_step "$limit" "a logged one" "$work/step.log" bash -c 'echo one; echo two >&2; exit 6' \
    2>"$work/logged.err") || rc=$?
kv_check "kv_step to a log that ends with 6: exit code" 6 "$rc"
kv_check "kv_step to a log that ends with 6: output" "" "$out"
kv_check "kv_step to a log that ends with 6: its failure" "--- a logged one, the last lines of $work/step.log:
one
two
FAIL a logged one: exit 6" "$(cat "$work/logged.err")"
rc=0
out=$(kv_step "$limit" "a good one" "$work/good.log" bash -c 'echo fine' 2>&1) || rc=$?
kv_check "kv_step to a log that ends with 0: exit code" 0 "$rc"
kv_check "kv_step to a log that ends with 0: output" "" "$out"
kv_check "kv_step to a log that ends with 0: the log" fine "$(cat "$work/good.log")"

# A deadline cuts each step and wait after it: one already past leaves
# them a second, the least a cut gives (the only real time taken here),
# and the outcome says that the whole run's limit ended the step.
rc=0
: >"$work/cut.pids"
(
    kv_deadline 0
    kv_step "$limit" "a step past the deadline" - bash -c 'echo $$ >>"$1"; exec sleep 300' cut "$work/cut.pids" \
        2>"$work/cut.err"
) || rc=$?
kv_check "kv_step under a deadline past: exit code" 124 "$rc"
kv_check "kv_step under a deadline past: its failure" \
    "FAIL a step past the deadline: still running after 1 s, ended (the end of the whole run's limit)" \
    "$(cat "$work/cut.err")"
# (Within the second its command may not have started yet, and noted
# itself, on a loaded machine.)
kv_check "kv_step under a deadline past: its command" gone "$(gone "$work/cut.pids")"
rc=0
waited=$(
    kv_deadline 0
    kv_wait_until "$limit" false || rc=$?
    echo "$rc $KV_WAITED"
)
kv_check "kv_wait_until under a deadline past: exit code and seconds" "124 1" "$waited"

# kv_wait_until: 0 once its command succeeds, which it runs until then and
# no more; 124 when its time is up first.
: >"$work/calls"
# third_call: fails twice, then succeeds, noting each call.
third_call() {
    echo >>"$work/calls"
    [ "$(wc -l <"$work/calls")" -ge 3 ]
}
rc=0
kv_wait_until "$limit" third_call || rc=$?
kv_check "kv_wait_until a command that succeeds on its third call: exit code" 0 "$rc"
kv_check "kv_wait_until a command that succeeds on its third call: calls" 3 "$(wc -l <"$work/calls")"
rc=0
kv_wait_until 1 false || rc=$?
kv_check "kv_wait_until a command that never succeeds: exit code and seconds" "124 1" "$rc $KV_WAITED"

# A shell ended by a signal during a bounded run ends the run's group
# (which gets none of the signals sent to the shell) and then takes the
# signal as it would have: its own trap for it, or its end by it. Each
# signal comes once the tree is all there, after its start: the subject
# sets its traps before that.
cat >"$work/subject.sh" <<'SH'
# subject.sh ROOT TRAPPED SIGNAL FILES TREE: a bounded run of a three-deep
# TREE whose processes are noted in FILES.pids; with TRAPPED yes, a trap
# for SIGNAL first.
source "$1/scripts/lib.sh"
[ "$2" = no ] || trap 'echo trapped; exit 99' "$3"
kv_run_bounded "${KV_SECONDS[bounded_run.case]}" "$4.log" "$5" "$4.pids" true
echo "the bounded run ended by itself: $(kv_outcome)"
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
            bash "$work/subject.sh" "$KV_ROOT" "$trapped" "$signal" "$case" "$work/tree" >"$case.out" 2>&1 &
        subject=$!
        noted "$case.pids" 4
        kill -s "$signal" "$subject" 2>/dev/null || true
        # The subject's own bounded run is its net; this wait has one too.
        kv_wait_until "$limit" ended "$subject" 2>/dev/null || kill -KILL "$subject" 2>/dev/null || true
        rc=0
        wait "$subject" 2>/dev/null || rc=$?
        what="$signal during a bounded run, the shell's trap for it: $trapped"
        kv_check "$what: exit code" "$([ $trapped = yes ] && echo 99 || echo $((128 + $(kill -l "$signal"))))" "$rc"
        kv_check "$what: its output" "$([ $trapped = yes ] && echo trapped || true)" "$(cat "$case.out")"
        kv_check "$what: the run's processes noted" 4 "$(wc -l <"$case.pids")"
        kv_check "$what: the run's processes" gone "$(gone "$case.pids")"
    done
done

# scripts/headless.sh through kv_headless, on a display (so no X server is
# started), with a stand-in wine server on PATH that notes each call's
# prefix and arguments.
mkdir "$work/bin"
cat >"$work/bin/wineserver" <<'SH'
#!/bin/sh
echo "$WINEPREFIX $*" >>"$KV_TEST_WINESERVER_LOG"
SH
chmod +x "$work/bin/wineserver"
export PATH="$work/bin:$PATH" KV_TEST_WINESERVER_LOG="$work/wineserver.log"
KV_WINEPREFIX=$work/prefix
# kv_headless is a function of the caller's shell: it hands the build's
# prefix to the script and leaves the caller's traps and WINEPREFIX alone.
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

# Ended by a time-out, headless.sh still ends its prefix's wine server. Its
# command expires the run: headless.sh has set its traps by then.
: >"$work/wineserver.log"
: >"$work/headless.pids"
WINEPREFIX=$KV_WINEPREFIX KV_HEADLESS_USE_DISPLAY=1 DISPLAY=:kv-test \
    kv_run_bounded "$limit" "$work/headless.log" "$KV_HEADLESS" \
    bash -c 'echo $$ >>"$1"; "$2"; sleep 300' headless "$work/headless.pids" "$work/expire"
kv_check "bounded headless.sh: its command noted itself" 1 "$(wc -l <"$work/headless.pids")"
kv_check "bounded headless.sh past its limit: exit code" 124 "$KV_RC"
kv_check "its command after the time-out" gone "$(gone "$work/headless.pids")"
kv_check "wine server ended after the time-out, of the build's prefix" "$work/prefix -k" \
    "$(cat "$work/wineserver.log")"
kv_check "caller's WINEPREFIX after the bounded headless.sh" "$work/callers-own-prefix" "$WINEPREFIX"
exit $kv_failed
