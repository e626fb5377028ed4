# Bounded runs and the clock: every step of a script that could hang runs
# under a time limit of tests/limits.txt, and every wait ends at one.
#   kv_clock, kv_now        the time in milliseconds, the clock of the waits
#   kv_deadline SECONDS     a whole run's limit: each step and wait after it
#                           is cut to what is left of it (kv_cut)
#   kv_run_bounded          a command under coreutils' timeout, in a process
#                           group of its own, that group ended after it too
#   kv_step                 one step: a bounded run that names itself when it
#                           fails ("FAIL WHAT: exit 3")
#   kv_outcome              how the last bounded run ended, in words
#   kv_wait_until           polls a command until it succeeds or time is up
#   kv_on_exit              a handler run on the way out, signals included
#   kv_alive, kv_group_alive, kv_end_group   processes and groups
#   kv_long_run_limit       the limit of a long run of a script (KEYVANE_LIMIT)
declare -p KV_SECONDS >/dev/null 2>&1 || source "$(dirname "${BASH_SOURCE[0]}")/limits.sh"

# kv_clock: sets KV_NOW to the time in milliseconds; kv_now prints it.
# Neither forks: a wait reads the clock in a loop while a signal may come,
# and a trap that bash ran while it was starting a command substitution
# there broke that substitution ("unexpected EOF while looking for
# matching `)'") and lost the signal.
kv_clock() {
    KV_NOW=$((${EPOCHREALTIME/[.,]/} / 1000))
}
kv_now() {
    kv_clock
    echo "$KV_NOW"
}

# kv_deadline SECONDS: the whole run, this shell and the scripts it starts,
# ends within SECONDS from now (or at an earlier deadline that it was
# started under): KV_DEADLINE is that time on the clock.
kv_deadline() {
    kv_clock
    local end=$((KV_NOW + $1 * 1000))
    if [ -z "${KV_DEADLINE:-}" ] || [ "$end" -lt "$KV_DEADLINE" ]; then
        export KV_DEADLINE=$end
    fi
}

# kv_cut SECONDS: KV_CUT is SECONDS, or what is left before KV_DEADLINE
# when that is less (a second at least); KV_CUT_SHORT is 1 when it was cut.
kv_cut() {
    KV_CUT=$1
    KV_CUT_SHORT=0
    [ -n "${KV_DEADLINE:-}" ] || return 0
    kv_clock
    local left=$(((KV_DEADLINE - KV_NOW + 999) / 1000))
    [ "$left" -ge 1 ] || left=1
    if [ "$left" -lt "$KV_CUT" ]; then
        KV_CUT=$left
        KV_CUT_SHORT=1
    fi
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

# kv_run_bounded SECONDS LOG COMMAND...: runs COMMAND, a program, under
# coreutils' timeout, with its output added to LOG (or, with LOG "-",
# where this shell's goes), for SECONDS at most (cut by kv_cut): timeout
# makes it a process group of its own, sends the group TERM at the limit
# and KILL bounded.grace seconds later. KV_RC is its exit code, or 124 when
# it had to be ended, and kv_outcome says which for a message. Returns 0.
# What this does beyond timeout: whatever the command left in its group
# when it ended in time is ended too (kv_end_group); and a TERM, INT or
# HUP to this shell, which the group does not get, ends the group first,
# then this shell takes the signal as it would have (its own trap for it,
# or its end). The traps for that are set before COMMAND starts: a signal
# between the start and them would leave the group running. A wine server
# leaves the group as it starts: whoever starts wine ends it (kv_wine_end).
kv_run_bounded() {
    kv_cut "$1"
    local limit=$KV_CUT log=$2
    shift 2
    KV_RC=''
    KV_RAN_FOR=$limit
    KV_RAN_CUT=$KV_CUT_SHORT
    kv_bounded_traps=$(trap -p TERM INT HUP)
    kv_bounded_group=''
    kv_bounded_last=${!:-}
    trap 'kv_bounded_signal TERM' TERM
    trap 'kv_bounded_signal INT' INT
    trap 'kv_bounded_signal HUP' HUP
    # With job control on, bash makes the job a process group of its own
    # as it forks it, before timeout does: a signal that comes at once
    # finds the group there.
    local monitor=0
    [[ $- == *m* ]] && monitor=1
    set -m
    if [ "$log" = - ]; then
        timeout -k "${KV_SECONDS[bounded.grace]}" "$limit" "$@" &
    else
        timeout -k "${KV_SECONDS[bounded.grace]}" "$limit" "$@" >>"$log" 2>&1 &
    fi
    local pid=$!
    kv_bounded_group=$pid
    [ $monitor -eq 1 ] || set +m
    local rc=0
    # (With wait's own stderr bash's word that it killed the job goes.)
    wait "$pid" 2>/dev/null || rc=$?
    kv_end_group "$pid" || true
    trap - TERM INT HUP
    eval "$kv_bounded_traps"
    # timeout answers 124 when it ended the command, 137 when it had to
    # KILL the group, itself with it (a command that something else ended
    # with KILL is taken for one ended here too).
    case $rc in 124 | 137) KV_RC=124 ;; *) KV_RC=$rc ;; esac
    return 0
}

# kv_bounded_signal SIGNAL: a bounded run's shell got SIGNAL. One that came
# while the command was being started (its trap runs once the start is
# done, before its pid is noted) finds the new job in $!. The same signal
# comes more than once (a run that is ended gets TERM from its group's end
# and from the timeout above it): the signals are ignored until the group
# is ended, or a second run of this trap inside the first would end this
# shell before the group.
kv_bounded_signal() {
    trap '' TERM INT HUP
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
        echo "still running after $KV_RAN_FOR s, ended$([ "$KV_RAN_CUT" = 0 ] || echo " (the end of the whole run's limit)")"
    else
        echo "exit $KV_RC"
    fi
}

# kv_step SECONDS WHAT LOG COMMAND...: one step of a script: COMMAND
# bounded (kv_run_bounded), its output added to LOG ("-": where this
# shell's goes). Returns its exit code (124 past its limit); one that is
# not 0 is told on stderr, LOG's last lines (KV_STEP_TAIL, 20) and then
# "FAIL WHAT: exit 3" or "FAIL WHAT: still running after 60 s, ended".
kv_step() {
    local limit=$1 what=$2 log=$3
    shift 3
    kv_run_bounded "$limit" "$log" "$@"
    [ "$KV_RC" -ne 0 ] || return 0
    if [ "$log" != - ] && [ -s "$log" ]; then
        echo "--- $what, the last lines of $log:"
        tail -n "${KV_STEP_TAIL:-20}" "$log"
    fi >&2
    echo "FAIL $what: $(kv_outcome)" >&2
    return "$KV_RC"
}

# kv_wait_until SECONDS COMMAND...: runs COMMAND (a program or a shell
# function) every KV_POLL_S seconds (0.05) until it succeeds: 0 then, 124
# when SECONDS (cut by kv_cut) passed first, KV_WAITED holding them.
kv_wait_until() {
    kv_cut "$1"
    shift
    KV_WAITED=$KV_CUT
    kv_clock
    local end=$((KV_NOW + KV_CUT * 1000))
    until "$@"; do
        kv_clock
        [ "$KV_NOW" -le "$end" ] || return 124
        sleep "${KV_POLL_S:-0.05}"
    done
}

# kv_long_run_limit: the limit of a whole long run of a script here (the
# full soak, the benchmark) in seconds: KEYVANE_LIMIT, or the table's
# long_run; exits with 2 when KEYVANE_LIMIT is no number.
kv_long_run_limit() {
    local limit=${KEYVANE_LIMIT:-${KV_SECONDS[long_run]}}
    if ! [[ "$limit" =~ ^[0-9]+$ ]]; then
        echo "KEYVANE_LIMIT must be a number of seconds" >&2
        exit 2
    fi
    echo "$limit"
}

# kv_alive PID: whether process PID runs (one that has ended but is not
# yet reaped does not count). ps answers 1 for no such process; any other
# failure (a signal that ended ps, which catches even those this shell
# ignores) counts as still running.
kv_alive() {
    local state rc=0
    state=$(ps -o stat= -p "$1" 2>/dev/null) || rc=$?
    [ $rc -le 1 ] || return 0
    [ $rc -eq 0 ] && [ -n "$state" ] && [[ $state != Z* ]]
}

# kv_group_alive PGID: whether a process of that group still runs (one
# that has ended but is not yet reaped does not count); a list of the
# processes that could not be read counts as one that still runs, so that
# a wait for the group's end goes on rather than stopping early.
kv_group_alive() {
    local table
    table=$(ps -eo pgid=,stat=) || return 0
    awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }' <<<"$table"
}

# kv_end_group PGID: ends every process left in the process group PGID (one
# that this shell made): TERM, so that their clean-up runs, then KILL after
# bounded.grace seconds for what is still there, and waits until none runs
# (a killed process takes a moment to go), bounded.end seconds at most.
kv_end_group() {
    local group=$1 signal=TERM
    kv_group_alive "$group" || return 0
    kill -TERM -- "-$group" 2>/dev/null || true
    kv_clock
    local kill_at=$((KV_NOW + KV_SECONDS[bounded.grace] * 1000))
    local end=$((KV_NOW + KV_SECONDS[bounded.end] * 1000))
    while kv_group_alive "$group"; do
        kv_clock
        if [ $signal = TERM ] && [ "$KV_NOW" -gt "$kill_at" ]; then
            signal=KILL
            kill -KILL -- "-$group" 2>/dev/null || true
        elif [ $signal = KILL ]; then
            # What forked while the group was being killed goes too.
            kill -KILL -- "-$group" 2>/dev/null || true
            if [ "$KV_NOW" -gt "$end" ]; then
                echo "process group $group: still running ${KV_SECONDS[bounded.end]} s after TERM:" >&2
                ps -eo pid=,pgid=,stat=,args= | awk -v g="$group" '$2 == g' >&2
                return 1
            fi
        fi
        sleep 0.05
    done
}
