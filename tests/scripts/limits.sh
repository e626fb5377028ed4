#!/usr/bin/env bash
# Checks the reader of the table of time limits, scripts/lib/limits.sh, on
# small tables made here: numbers, sums and copies worked out right,
# wherever in the table the lines they build on stand; each fault of a
# table failing the reading with one line that names it (a line not below
# the one that holds it names both); the reader sourced, and through CMake
# (cmake/limits.cmake) on the real table and on a copy with one limit
# raised above the one that holds it; and the real table itself read.
#   limits.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
reader=$KV_ROOT/scripts/lib/limits.sh
# The whole run ends before CTest's limit of it; each read is cut to what
# is left.
kv_deadline "${KV_SECONDS[limits]}"

# read_table TABLE: the reader run on TABLE, bounded: KV_RC its exit code,
# $work/out what it printed, $work/err its errors.
read_table() {
    : >"$work/out"
    : >"$work/err"
    kv_run_bounded "${KV_SECONDS[limits.read]}" "$work/out" sh -c 'exec bash "$1" "$2" 2>"$3"' read "$reader" "$1" "$work/err"
}

# one_line WHAT ERRORS TABLE FRAGMENT...: the reader's ERRORS, on TABLE,
# are one line that holds every FRAGMENT (@ stands for TABLE's path).
one_line() {
    local what=$1 errors=$2 table=$3 fragment line expected
    shift 3
    kv_check "$what: lines on stderr" 1 "$(wc -l <"$errors")"
    line=$(cat "$errors")
    expected=$line
    for fragment; do
        fragment=${fragment//@/$table}
        [[ $line == *"$fragment"* ]] || expected="one line naming: ${*//@/$table}"
    done
    kv_check "$what: its line" "$expected" "$line"
}

# The lines worked out, one case each: NAME SECONDS WITHIN EXPECTED. A sum
# holds the lines within it, wherever they stand; a copy may come before
# the line it copies; comments, blank lines and a last line with no end of
# line are read as they are.
cases='run           sum+5          -         69
run.first     12             run       12
run.copy      =run.first     run       12
run.more      =run.first+3   run       15
run.part      sum            run       25
run.part.a    =late+2        run.part  9
run.part.b    16             run.part  16
whole         =run+1         -         70
zero_own      sum+0          -         7
zero_own.one  4              zero_own  4
zero_own.two  3              zero_own  3
late_2nd      =late          -         7
late          7              -         7'
{
    echo "# A small table: NAME SECONDS WITHIN what it bounds"
    echo
    while read -r name expr within _; do
        printf '%s %s %s what %s bounds, # not a comment\n' "$name" "$expr" "$within" "$name"
        [ "$name" != run.part ] || printf '    # an indented comment\n\n'
    done <<<"$cases"
} >"$work/good.txt"
truncate -s -1 "$work/good.txt"
read_table "$work/good.txt"
kv_check "a good table: exit code" 0 "$KV_RC"
kv_check "a good table: errors" "" "$(cat "$work/err")"
kv_check "a good table: one line printed for each line, in its order" \
    "$(awk '{ print $1 }' <<<"$cases" | tr '\n' ' ')" "$(awk '{ print $1 }' "$work/out" | tr '\n' ' ')"
while read -r name expr within expected; do
    kv_check "$name ($expr, within $within)" "$name $expected" "$(grep "^$name " "$work/out" || true)"
done <<<"$cases"

# The reader sourced: KV_SECONDS and kv_seconds, which names a limit that
# the table has not; a table that cannot be read fails the sourcing.
: >"$work/sourced.err"
kv_run_bounded "${KV_SECONDS[limits.read]}" "$work/sourced.out" env KV_LIMITS_TABLE="$work/good.txt" bash -c '
    source "$1" || exit 1
    echo "${KV_SECONDS[run.part]} $(kv_seconds whole)"
    kv_seconds no.such.limit 2>"$2" || echo "kv_seconds failed: $?"' sourced "$reader" "$work/sourced.err"
kv_check "the reader sourced: exit code" 0 "$KV_RC"
kv_check "the reader sourced: KV_SECONDS and kv_seconds, then a name that is no line" "25 70
kv_seconds failed: 1" "$(cat "$work/sourced.out")"
one_line "kv_seconds of a name that is no line" "$work/sourced.err" "$work/good.txt" '"no.such.limit"'
printf 'held 9 holder what it bounds\nholder 9 - what it bounds\n' >"$work/bad.txt"
: >"$work/sourced-bad.err"
kv_run_bounded "${KV_SECONDS[limits.read]}" "$work/sourced-bad.out" env KV_LIMITS_TABLE="$work/bad.txt" bash -c '
    source "$1" 2>"$2" || echo "the sourcing failed: $?"' sourced "$reader" "$work/sourced-bad.err"
kv_check "the reader sourced on a table with a fault: it says so" "the sourcing failed: 1" \
    "$(cat "$work/sourced-bad.out")"
one_line "the reader sourced on a table with a fault" "$work/sourced-bad.err" "$work/bad.txt" held holder "@:1"

# wrong WHAT TABLE_TEXT FRAGMENT...: the reader fails on a table of
# TABLE_TEXT with one line that holds every FRAGMENT, and prints nothing
# else.
case_number=0
wrong() {
    local what=$1 text=$2
    shift 2
    case_number=$((case_number + 1))
    local table=$work/wrong-$case_number.txt
    printf '%s\n' "$text" >"$table"
    read_table "$table"
    kv_check "$what: exit code" 1 "$KV_RC"
    kv_check "$what: printed" "" "$(cat "$work/out")"
    one_line "$what" "$work/err" "$table" "$@"
}
wrong "a line above the one that holds it" \
    'outer 10 - the whole
inner 20 outer a part of it' \
    "inner (20 s)" "outer (10 s)" "@:2"
wrong "a line as long as the one that holds it" \
    'outer 10 - the whole
inner =outer outer a part of it' \
    "inner (10 s)" "outer (10 s)" "@:2"
wrong "a line above a sum that holds it, through a copy" \
    'total sum+1 - the whole
part 5 total a part
again =total part a part of a part' \
    "again (6 s)" "part (5 s)" "@:3"
wrong "a line within a name that is no line" \
    'lone 5 nowhere a part of nothing' \
    lone nowhere "@:1"
wrong "a copy of a name that is no line" \
    'fine 5 - a good line
copier =ghost+2 - a copy of nothing' \
    copier ghost "@:2"
wrong "a loop of copies" \
    'loop_one =loop_two - one
loop_two =loop_one - the other' \
    loop_one loop_two "@"
wrong "a copy of the sum that holds it" \
    'pot sum - a sum
spoon =pot pot within what it copies' \
    pot spoon "@"
wrong "a sum with nothing within it" \
    'hollow sum+5 - a sum of nothing
other 5 - no part of it' \
    hollow "@:1"
for field in 5s 0 05 -3 2.5 sum+ sum-1 =+3 =Upper '=name-1' ten; do
    wrong "seconds \"$field\"" \
        "good 5 - a good line
odd $field - a line of odd seconds" \
        odd "\"$field\"" "@:2"
done
wrong "a name set twice" \
    'twice 5 - the first
between 6 - another
twice 7 - the second' \
    twice "@:3" "line 1"
wrong "a line with no description" \
    'bare 5 -' \
    bare "@:1"
wrong "a line with no WITHIN and no description" \
    'barer 5' \
    barer "@:1"
wrong "a name that is no limit's name" \
    'Not.a_Name 5 - what it bounds' \
    Not.a_Name "@:1"

# Through CMake: the real table read alike, and a copy of it with
# watchdog.test raised above watchdog.program, which holds it, failing
# with the reader's one line.
kv_run_bounded "${KV_SECONDS[limits.read]}" "$work/cmake.log" cmake -P "$KV_ROOT/cmake/limits.cmake"
kv_check "cmake/limits.cmake on the real table: exit code" 0 "$KV_RC"
kv_check "cmake/limits.cmake on the real table: watchdog.test" \
    "-- KV_SECONDS_watchdog_test ${KV_SECONDS[watchdog.test]}" "$(grep -- '^-- KV_SECONDS_watchdog_test ' "$work/cmake.log")"
read_table "$KV_ROOT/tests/limits.txt"
lines=$(grep -cvE '^[[:space:]]*(#|$)' "$KV_ROOT/tests/limits.txt")
if awk '{ n = $1; gsub(/\./, "_", n); print "-- KV_SECONDS_" n " " $2 }' "$work/out" |
    diff - "$work/cmake.log" >"$work/cmake.diff"; then
    alike="alike, $(wc -l <"$work/cmake.log") lines"
else
    alike="not alike: $(head -n 4 "$work/cmake.diff" | tr '\n' ' ')"
fi
kv_check "cmake/limits.cmake on the real table: its lines and the reader's" "alike, $lines lines" "$alike"
raised=$((KV_SECONDS[watchdog.program] + 1))
sed -E "s/^(watchdog\.test[[:space:]]+)[0-9]+([[:space:]])/\1$raised\2/" "$KV_ROOT/tests/limits.txt" >"$work/raised.txt"
kv_check "the copy with watchdog.test raised: lines changed" 1 \
    "$(diff "$KV_ROOT/tests/limits.txt" "$work/raised.txt" | grep -c '^>' || true)"
read_table "$work/raised.txt"
kv_check "the reader on the raised copy: exit code" 1 "$KV_RC"
one_line "the reader on the raised copy" "$work/err" "$work/raised.txt" "watchdog.test ($raised s)" \
    "watchdog.program (${KV_SECONDS[watchdog.program]} s)" "@:$(grep -n '^watchdog\.test ' "$work/raised.txt" | cut -d: -f1)"
own_line=$(cat "$work/err")
kv_run_bounded "${KV_SECONDS[limits.read]}" "$work/cmake-raised.log" cmake -DKV_LIMITS_TABLE="$work/raised.txt" -P "$KV_ROOT/cmake/limits.cmake"
kv_check "cmake/limits.cmake on the raised copy fails" yes "$([ "$KV_RC" -ne 0 ] && [ "$KV_RC" -ne 124 ] && echo yes || echo "no: $(kv_outcome)")"
kv_check "cmake/limits.cmake on the raised copy: the reader's one line" "$own_line" \
    "$(sed -n 's/^ *\(limits: \)/\1/p' "$work/cmake-raised.log")"
kv_check "cmake/limits.cmake on the raised copy: no limit set" "" "$(grep -- '^-- KV_SECONDS_' "$work/cmake-raised.log" || true)"

# The real table reads: one line printed for each of its lines.
kv_run_bounded "${KV_SECONDS[limits.read]}" "$work/real.out" bash "$reader"
kv_check "the real table: exit code" 0 "$KV_RC"
kv_check "the real table: lines printed" "$lines" \
    "$(grep -cE '^[a-z0-9_.]+ [0-9]+$' "$work/real.out" || true)"
exit $kv_failed
