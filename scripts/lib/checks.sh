# Checks: what a check script prints, its bounded steps and waits, and
# what it reads.
#   kv_check WHAT EXPECTED SEEN         one "ok"/"FAIL" line
#   kv_timeout SECONDS COMMAND...       coreutils' timeout, which a signal to
#                                       this shell (Ctrl-C) reaches too
#   kv_step SECONDS WHAT LOG COMMAND... one step under kv_timeout, named
#                                       when it fails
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

# kv_timeout SECONDS COMMAND...: `timeout -k 5 SECONDS COMMAND`, which
# runs COMMAND in a process group of its own and ends that whole group at
# the limit (exit 124, also where the group took KILL 5 s later: timeout
# then answers 137). What timeout cannot do:
# a terminal's Ctrl-C, or a TERM or HUP to this shell, never reaches that
# group, and the shell would wait for the limit before taking it. Here
# such a signal is handed to timeout (which ends its group with it), and
# once the group is gone this shell takes the signal as it would have (its
# own trap for it, or its end). COMMAND keeps this shell's stdin.
kv_timeout() {
    local pid rc=0 signal='' traps
    traps=$(trap -p TERM INT HUP)
    trap 'signal=TERM' TERM
    trap 'signal=INT' INT
    trap 'signal=HUP' HUP
    timeout -k 5 "$@" <&0 &
    pid=$!
    # A trapped signal ends the wait early: hand it on and wait again.
    until wait "$pid" 2>/dev/null && rc=0 || { rc=$?; ! kill -0 "$pid" 2>/dev/null; }; do
        [ -z "$signal" ] || kill -TERM "$pid" 2>/dev/null || true
    done
    trap - TERM INT HUP
    eval "$traps"
    [ -z "$signal" ] || kill -s "$signal" "$BASHPID"
    [ "$rc" -ne 137 ] || rc=124
    return "$rc"
}

# kv_step SECONDS WHAT LOG COMMAND...: runs COMMAND under kv_timeout; its
# output is added to LOG ("-": where this shell's
# goes). Returns its exit code, 124 when it had to be ended; one that is
# not 0 is told on stderr: LOG's last 20 lines, then "FAIL WHAT: exit 3"
# or "FAIL WHAT: still running after 60 s, ended". What is left of it in
# KV_RC. Written because the scripts' every failing step names itself so,
# which timeout alone does not.
kv_step() {
    local limit=$1 what=$2 log=$3
    shift 3
    KV_RC=0
    if [ "$log" = - ]; then
        kv_timeout "$limit" "$@" || KV_RC=$?
    else
        kv_timeout "$limit" "$@" >>"$log" 2>&1 || KV_RC=$?
    fi
    [ "$KV_RC" -ne 0 ] || return 0
    if [ "$log" != - ] && [ -s "$log" ]; then
        echo "--- $what, the last lines of $log:"
        tail -n 20 "$log"
    fi >&2
    if [ "$KV_RC" -eq 124 ]; then
        echo "FAIL $what: still running after $limit s, ended" >&2
    else
        echo "FAIL $what: exit $KV_RC" >&2
    fi
    return "$KV_RC"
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
    timeout -k 5 60 osslsigncode verify -ignore-cdp -CAfile "$1" -in "$2" >>"$3" 2>&1 || rc=$?
    case $rc in
        0) echo yes ;;
        124) echo "no: osslsigncode verify still running after 60 s, ended" ;;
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
