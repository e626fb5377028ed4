# Checks: what a check script prints, its steps, its bounded waits, exit
# statuses in words, and what it reads.
#   kv_check WHAT EXPECTED SEEN         one "ok"/"FAIL" line
#   kv_step SECONDS WHAT LOG COMMAND... one step, with its limit or none (0),
#                                       named when it fails
#   kv_status_said STATUS [SECONDS]     an exit status in words
#   kv_host_status_said STATUS [SECONDS]
#                                       the same, of a Windows program of ours
#   kv_wait_until SECONDS COMMAND...    polls COMMAND until it succeeds
#   kv_on_exit HANDLER                  a clean-up run on the way out
#   kv_signature_verifies CERT FILE LOG osslsigncode verify
#   kv_pe_sans_checksum FILE            FILE's bytes, its header checksum zeroed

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

# kv_step SECONDS WHAT LOG COMMAND...: one step of a script, named when it
# fails, which timeout alone does not do. Its output is added to LOG ("-":
# where this shell's goes). SECONDS 0 gives it no limit of its own (as
# timeout's 0 does): the step is announced on stderr ("== WHAT", and its
# log), so that where CTest's TIMEOUT or a person's Ctrl-C ends the script,
# the last such line names the step. Any other SECONDS runs it under
# `timeout --verbose -k 5 SECONDS`, for a step whose limit is below every
# limit around it. A step that fails is told on stderr: LOG's last 20
# lines, then "FAIL WHAT: " and what its status means (kv_status_said; a
# KILL once the limit had passed is timeout's own, 5 s after its TERM).
# Returns the status, also left in KV_RC.
kv_step() {
    local limit=$1 what=$2 log=$3
    shift 3
    local run=("$@")
    if [ "$limit" = 0 ]; then
        echo "== $what$([ "$log" = - ] || echo " (log: $log)")" >&2
    else
        run=(timeout --verbose -k 5 "$limit" "$@")
    fi
    KV_RC=0
    local began=$SECONDS
    if [ "$log" = - ]; then
        "${run[@]}" || KV_RC=$?
    else
        "${run[@]}" >>"$log" 2>&1 || KV_RC=$?
    fi
    [ "$KV_RC" -ne 0 ] || return 0
    if [ "$log" != - ] && [ -s "$log" ]; then
        echo "--- $what, the last lines of $log:"
        tail -n 20 "$log"
    fi >&2
    if [ "$limit" = 0 ]; then
        echo "FAIL $what: $(kv_status_said "$KV_RC")" >&2
    elif [ "$KV_RC" -eq 137 ] && [ $((SECONDS - began)) -ge "$limit" ]; then
        echo "FAIL $what: still running after $limit s, and killed (KILL) as TERM did not end it" >&2
    else
        echo "FAIL $what: $(kv_status_said "$KV_RC" "$limit")" >&2
    fi
    return "$KV_RC"
}

# kv_status_said STATUS [SECONDS]: what an exit status means, in words.
# With SECONDS, of a command run under `timeout SECONDS`: 124 is timeout's
# own, "still running after SECONDS s, ended". 137 is "killed (KILL)",
# never told as a hang: timeout's KILL when TERM did not end the command
# (its --verbose line says so) or another's, the kernel's out-of-memory
# killer say. Any other status is "exit N".
kv_status_said() {
    if [ "$1" = 124 ] && [ $# -ge 2 ]; then
        echo "still running after $2 s, ended"
    elif [ "$1" = 137 ]; then
        echo "killed (KILL)"
    else
        echo "exit $1"
    fi
}

# kv_host_status_said STATUS [SECONDS]: the same for a Windows program of
# the test host (the demo, a test program, a helper), which exits 2 for a
# wrong command line and 3 for a fault that the host caught (host/load.cpp
# prints a FAULT line on stderr, naming where), and a test program 4 where
# its watchdog ended a test (tests/win/testmain.cpp).
kv_host_status_said() {
    case $1 in
        2) echo "exit 2, a wrong command line" ;;
        3) echo "exit 3, a fault that the host caught (its FAULT line is on stderr)" ;;
        4) echo "exit 4, a test program's watchdog ended a test that ran past its limit" ;;
        *) kv_status_said "$@" ;;
    esac
}

# kv_wait_until SECONDS COMMAND...: runs COMMAND (a program or a shell
# function) every KV_POLL_S seconds (0.05) until it succeeds: 0 then, 124
# when SECONDS passed first, KV_WAITED holding them for a message.
kv_wait_until() {
    KV_WAITED=$1
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 124
        sleep "${KV_POLL_S:-0.05}"
    done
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

# kv_signature_verifies CERT FILE LOG: whether FILE's Authenticode
# signature holds with the certificates in CERT (PEM) as its trust
# anchors: "yes", else "no: " and why (a changed file's digest, else the
# first error osslsigncode gave, or that it did not end in time, or was
# killed); its output in LOG. It fetches no revocation list (-ignore-cdp),
# so that it gives the same answer offline. (A verification takes well
# under a second.)
kv_signature_verifies() {
    local rc=0
    timeout -k 5 20 osslsigncode verify -ignore-cdp -CAfile "$1" -in "$2" >>"$3" 2>&1 || rc=$?
    case $rc in
        0) echo yes ;;
        124) echo "no: osslsigncode verify still running after 20 s, ended" ;;
        137) echo "no: osslsigncode verify was killed (KILL)" ;;
        *) echo "no: $(grep -m1 MISMATCH "$3" || grep -m1 -iE 'fail|error' "$3" || echo "exit $rc")" ;;
    esac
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
