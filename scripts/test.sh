#!/usr/bin/env bash
# Sets up what is missing, builds the trees and runs the tests. Every mode
# ends with one "N passed, N failed" line and fails when a test does.
#
#   scripts/test.sh
#       every test: the window-free code natively under the sanitizers, the
#       real DLL under wine on a virtual X server, and the DLL built by clang
#       through its own tree's tests and through the MinGW-built test
#       programs. The trees are the presets' own folders.
#   scripts/test.sh native
#       the native tree alone: its GoogleTest cases (native.FILE.Suite.Case),
#       the plug-in's runtime object, the fuzz targets' short runs, the
#       formatting and naming checks, and the checks of the scripts
#       themselves (scripts.NAME).
#   scripts/test.sh windows [TEST [GTEST_FILTER]]
#       the MinGW tree's tests on a virtual X screen in the tree's own wine
#       prefix; with TEST only that CTest test (keypad_tests, pe_headers,
#       person_session, ..., and the set-up it needs, wine_prefix),
#       with GTEST_FILTER only those GoogleTest cases of a test program
#       (given to it as GTEST_FILTER), and then the counts are of those
#       cases. The test programs are the tests labelled googletest.
#   scripts/test.sh windows-clang [PROGRAM [GTEST_FILTER]]
#       the same in the tree that clang builds.
#
# The single-tree modes build in $KEYVANE_BUILD when it is set. Builds take
# CMAKE_BUILD_PARALLEL_LEVEL jobs and the native tests CTEST_PARALLEL_LEVEL,
# each every core when unset; the Windows tests run one at a time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"

usage() {
    cat >&2 <<EOF
usage: scripts/test.sh                                  every test of the three trees
       scripts/test.sh native                           the native tree's tests
       scripts/test.sh windows [PROGRAM [GTEST_FILTER]] the MinGW tree's tests, one of them,
                                                        or some cases of a test program
       scripts/test.sh windows-clang [PROGRAM [GTEST_FILTER]]
                                                        the same in the clang tree
EOF
    if [ -n "${1:-}" ]; then
        echo >&2
        echo "$1" >&2
    fi
    exit 2
}

mode=${1-every}
case $mode in
    every) [ $# -eq 0 ] || usage "unknown mode: $mode" ;;
    native) [ $# -eq 1 ] || usage "native takes no program" ;;
    windows | windows-clang) [ $# -le 3 ] || usage "too many arguments" ;;
    *) usage "unknown mode: $mode" ;;
esac
program=${2:-}
filter=${3:-}
if [ $# -ge 2 ] && ! [[ "$program" =~ ^[A-Za-z0-9_.-]+$ ]]; then
    usage "not a test name: \"$program\""
fi
if [ $# -ge 3 ] && [ -z "$filter" ]; then
    usage "empty GoogleTest filter"
fi
# The test's name as a CTest pattern that matches it alone.
program_re="^${program//./\\.}\$"
# The jobs of the builds and of the native tests' run, told before anything
# is set up or built where one is no number.
kv_jobs build >/dev/null
test_jobs=$(kv_jobs test)

# What this mode's tests need, and no more: the native tree's tests run
# where wine, X servers and the signing tools are not installed.
case $mode in
    every) kv_setup all ;;
    native) kv_setup native ;;
    *) kv_setup windows ;;
esac
[ "$mode" = every ] && unset KEYVANE_BUILD

logs=()
status=0
# run LOG COMMAND...: runs a test command, its output also kept in LOG.
run() {
    local log=$1
    shift
    mkdir -p "$(dirname "$log")"
    logs+=("$log")
    "$@" 2>&1 | tee "$log" || status=1
}

# summary: adds up the CTest summaries of the logs; ends the script.
summary() {
    local passed=0 failed=0 skipped=0 log line f t s
    for log in "${logs[@]}"; do
        line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
        if [ -z "$line" ]; then
            echo "no test summary in $log"
            status=1
            continue
        fi
        f=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
        t=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
        # CTest counts a skipped test (two_monitors where no X server of its
        # own can start) among the passed ones; it is told apart here.
        s=$(grep -cE '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log" || true)
        passed=$((passed + t - f - s))
        failed=$((failed + f))
        skipped=$((skipped + s))
    done
    [ "$passed" -gt 0 ] || status=1
    if [ "$skipped" -gt 0 ]; then
        echo "$passed passed, $failed failed, $skipped skipped"
    else
        echo "$passed passed, $failed failed"
    fi
    exit $status
}

# The log of a single-tree run: in the tree, which may be anywhere.
treelog() {
    echo "$KV_BUILD_DIR/test-$1.log"
}

# windows_ctest DIR ARG...: CTest on the tests of the Windows tree DIR, on
# the virtual X screen. They share one X display and one wine desktop, so
# they run one after the other (-j 1, whatever CTEST_PARALLEL_LEVEL says):
# focus and the active window are each test's alone.
windows_ctest() {
    local dir=$1
    shift
    kv_headless ctest --test-dir "$dir" -j 1 "$@"
}

case $mode in
native)
    kv_build native
    run "$(treelog native)" ctest --test-dir "$KV_BUILD_DIR" -j "$test_jobs" --output-on-failure
    summary
    ;;
windows | windows-clang)
    kv_configure "$mode"
    if [ -n "$program" ]; then
        names=$(ctest --test-dir "$KV_BUILD_DIR" -N | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')
        if ! grep -qxF -- "$program" <<<"$names"; then
            usage "no test $program in $KV_BUILD_DIR; its tests are:
$(sed 's/^/  /' <<<"$names")"
        fi
        # The GoogleTest programs carry the label googletest (tests/win);
        # -FA '.*' leaves out the set-up tests that they require.
        programs=$(ctest --test-dir "$KV_BUILD_DIR" -N -L '^googletest$' -FA '.*' |
            sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')
        if [ -n "$filter" ] && ! grep -qxF -- "$program" <<<"$programs"; then
            usage "$program is no GoogleTest program; only these take a filter:
$(sed 's/^/  /' <<<"$programs")"
        fi
    fi
    kv_build "$mode"
    if [ -z "$program" ]; then
        run "$(treelog "$mode")" windows_ctest "$KV_BUILD_DIR" --output-on-failure
        summary
    fi
    log=$(treelog "$mode-$program")
    if [ -z "$filter" ]; then
        run "$log" windows_ctest "$KV_BUILD_DIR" -R "$program_re" --output-on-failure
        summary
    fi
    # One program with a filter: its own output, and the counts of its cases.
    export GTEST_FILTER=$filter
    run "$log" windows_ctest "$KV_BUILD_DIR" -R "$program_re" --verbose
    kv_gtest_counts "$log"
    passed=$KV_GTEST_PASSED
    failed=$KV_GTEST_FAILED
    if [ -z "$passed" ]; then
        # The program ended before its summary (a fault, a time-out).
        echo "$program printed no GoogleTest summary, see $log"
        passed=0
        failed=$((failed > 0 ? failed : 1))
        status=1
    elif [ "$((passed + failed))" -eq 0 ]; then
        echo "no case of $program matches the filter $filter"
        status=1
    fi
    [ "$failed" -eq 0 ] || status=1
    echo "$passed passed, $failed failed"
    exit $status
    ;;
esac

kv_build windows
windows=$KV_BUILD_DIR
kv_build native
native=$KV_BUILD_DIR
kv_build windows-clang
clang=$KV_BUILD_DIR

run build/native-tests.log ctest --test-dir "$native" -j "$test_jobs" --output-on-failure
# The Windows tests one after the other (windows_ctest).
kv_use_build "$windows"
run build/windows-tests.log windows_ctest "$windows" --output-on-failure
kv_use_build "$clang"
run build/windows-clang-tests.log windows_ctest "$clang" --output-on-failure
# The MinGW-built test programs, in their own tree's prefix, loading the
# clang-built DLL in place of the one beside them.
kv_use_build "$windows"
KEYVANE_PLUGIN=$(kv_winpath "$clang/bin/Keyvane.FMX")
export KEYVANE_PLUGIN
run build/windows-mingw-tests-clang-dll.log \
    windows_ctest "$windows" -L '^googletest$' --output-on-failure
unset KEYVANE_PLUGIN
summary
