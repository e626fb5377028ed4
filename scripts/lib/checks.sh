# Checks: what a check script prints and what it reads.
#   kv_check WHAT EXPECTED SEEN     one "ok"/"FAIL" line
#   kv_gtest_counts LOG             a GoogleTest program's own summary
#   kv_signature_verifies CERT FILE LOG   osslsigncode verify, bounded
#   kv_pe_sans_checksum FILE        FILE's bytes, its header checksum zeroed
declare -F kv_run_bounded >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/bounded.sh"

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

# kv_gtest_counts LOG: KV_GTEST_PASSED and KV_GTEST_FAILED, the counts of
# the last summary a GoogleTest program printed in LOG (as itself, or
# through ctest --verbose, which puts "N: " before each line); PASSED is
# empty where it printed none (it ended first: a fault, a time-out).
kv_gtest_counts() {
    local out
    out=$(tr -d '\r' <"$1")
    KV_GTEST_PASSED=$(sed -nE 's/^([0-9]+: )?\[  PASSED  \] ([0-9]+) tests?\.$/\2/p' <<<"$out" | tail -n 1)
    KV_GTEST_FAILED=$(sed -nE 's/^([0-9]+: )?\[  FAILED  \] ([0-9]+) tests?, listed below:$/\2/p' <<<"$out" |
        tail -n 1)
    KV_GTEST_FAILED=${KV_GTEST_FAILED:-0}
}

# kv_signature_verifies CERT FILE LOG: whether FILE's Authenticode
# signature holds against CERT: "yes", else "no: " and why (the first
# error osslsigncode gave, or that it did not end in time); its output in
# LOG.
kv_signature_verifies() {
    kv_run_bounded "${KV_SECONDS[package.verify]}" "$3" osslsigncode verify -CAfile "$1" -in "$2"
    case $KV_RC in
        0) echo yes ;;
        124) echo "no: osslsigncode verify $(kv_outcome)" ;;
        *) echo "no: $(grep -m1 -iE 'fail|error' "$3" || echo "exit $KV_RC")" ;;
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
