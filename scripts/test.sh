#!/usr/bin/env bash
# Builds Keyvane's trees and runs their tests.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
    cat <<EOF
usage: scripts/test.sh                                  every test of the three trees
       scripts/test.sh native                           the native tree's tests
       scripts/test.sh windows [TEST [GTEST_FILTER]]    the MinGW tree's tests, one of them,
                                                        or some cases of a test program
       scripts/test.sh windows-clang [TEST [GTEST_FILTER]]
                                                        the same in the clang tree

Sets up what is missing (scripts/setup.sh), builds the trees and runs the
tests. Every test: the window-free code natively under the sanitizers, the
real DLL under wine on a virtual X server, and the DLL built by clang
through its own tree's tests and through the MinGW-built test programs.
The trees are the presets' own folders, build/PRESET.

Before each run of ctest a heading line names the tree and the DLL it
tests. The last lines are "N passed, N failed" (", N skipped" where a test
skipped itself), counted from the runs' JUnit reports, and then one line
"failed: TEST (RUN)" for each test that failed, naming the run it failed in.

  native         the native tree alone: its GoogleTest cases
                 (native.FILE.Suite.Case), the plug-in's runtime object,
                 the fuzz targets' short runs, the formatting and naming
                 checks, and the tests of the build's scripts (scripts.NAME).
  windows        the MinGW tree's tests on a virtual X screen in the tree's
                 own wine prefix; with TEST only that CTest test (and the
                 set-up it needs), with GTEST_FILTER only those GoogleTest
                 cases of a test program, and then the counts are of those
                 cases.
  windows-clang  the same in the tree that clang builds.

  -h, --help     this text
  --version      the version

Environment: KEYVANE_BUILD, CMAKE_BUILD_PARALLEL_LEVEL, CTEST_PARALLEL_LEVEL
(docs/developing.md, "Jobs and build folders").

Exit status: 0 when every test passed, 1 when one failed or none ran, 2 for
a wrong command line.
EOF
}

case ${1-} in
    -h | --help) usage; exit 0 ;;
    --version) kv_version ;;
    '' | native | windows | windows-clang) ;;
    -*) kv_usage_error "unknown option '$1'" ;;
    *) kv_usage_error "unknown mode '$1' (native, windows or windows-clang)" ;;
esac
mode=${1:-every}
case $mode in
    every) [ $# -eq 0 ] || kv_usage_error "unknown mode ''" ;;
    native) [ $# -eq 1 ] || kv_usage_error "native takes no test" ;;
    *) [ $# -le 3 ] || kv_usage_error "too many arguments" ;;
esac
program=${2:-}
filter=${3:-}
if [ $# -ge 2 ] && ! [[ "$program" =~ ^[A-Za-z0-9_.-]+$ ]]; then
    kv_usage_error "not a test name: '$program'"
fi
if [ $# -ge 3 ] && [ -z "$filter" ]; then
    kv_usage_error "empty GoogleTest filter"
fi
cd "$KV_ROOT"
# The test's name as a CTest pattern that matches it alone.
program_re="^${program//./\\.}\$"

# What this mode's tests need, and no more: the native tree's tests run
# where wine, X servers and the signing tools are not installed.
case $mode in
    every) kv_setup all ;;
    native) kv_setup native ;;
    *) kv_setup windows ;;
esac
[ "$mode" = every ] && unset KEYVANE_BUILD

reports=()
labels=()
status=0
# run LABEL DIR REPORT COMMAND...: prints a heading of LABEL and the tree
# DIR, then runs a ctest COMMAND writing its JUnit report to REPORT
# (COMMAND takes --output-junit). LABEL names the run in the failed list.
run() {
    local label=$1 dir=$2 report=$3
    shift 3
    echo "=== $label ($dir)"
    mkdir -p "$(dirname "$report")"
    rm -f "$report"
    reports+=("$report")
    labels+=("$label")
    "$@" --output-junit "$report" || status=1
}

# failed_list: after the closing line, each failed test with the run it
# failed in, so that a failure needs no scrolling back through the runs.
failed_list() {
    local i test
    for i in "${!reports[@]}"; do
        if [ ! -f "${reports[$i]}" ]; then
            echo "failed: ${labels[$i]}, which wrote no report (${reports[$i]})"
            continue
        fi
        while IFS= read -r test; do
            echo "failed: $test (${labels[$i]})"
        done < <("$KV_ROOT/scripts/lib/junit_counts.py" --failed "${reports[$i]}" 2>/dev/null || true)
    done
}

# summary: adds up the JUnit reports, lists what failed; ends the script. A
# run whose report is missing (ctest could not start) or that ran no test
# fails.
summary() {
    local counts passed failed skipped
    counts=$("$KV_ROOT/scripts/lib/junit_counts.py" "${reports[@]}") || { echo "$counts"; status=1; counts="0 1 0"; }
    read -r passed failed skipped <<<"$counts"
    [ "$failed" -eq 0 ] || status=1
    if [ "$passed" -eq 0 ]; then
        echo "no test passed: ${reports[*]}"
        status=1
    fi
    if [ "$skipped" -gt 0 ]; then
        echo "$passed passed, $failed failed, $skipped skipped"
    else
        echo "$passed passed, $failed failed"
    fi
    failed_list
    exit $status
}

# The report of a single-tree run: in the tree, which may be anywhere.
treereport() {
    echo "$KV_BUILD_DIR/test-$1.xml"
}

# windows_ctest DIR ARG...: CTest on the tests of the Windows tree DIR, on
# the virtual X screen. They share one X display and one wine desktop, so
# they run one after the other, whatever CTEST_PARALLEL_LEVEL says: focus
# and the active window are each test's alone.
windows_ctest() {
    local dir=$1
    shift
    CTEST_PARALLEL_LEVEL=1 kv_headless ctest --test-dir "$dir" "$@"
}

tree_name() {
    case $1 in native) echo "the native tree" ;; windows) echo "the MinGW tree" ;; *) echo "the clang tree" ;; esac
}

case $mode in
native)
    kv_build native
    run "the native tree's tests" "$KV_BUILD_DIR" "$(treereport native)" \
        ctest --test-dir "$KV_BUILD_DIR" --output-on-failure
    summary
    ;;
windows | windows-clang)
    kv_configure "$mode"
    dll="its own Keyvane.FMX"
    if [ -n "$program" ]; then
        names=$(ctest --test-dir "$KV_BUILD_DIR" -N | sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')
        if ! grep -qxF -- "$program" <<<"$names"; then
            kv_usage_error "no test '$program' in $KV_BUILD_DIR; its tests are:
$(sed 's/^/  /' <<<"$names")"
        fi
        # The GoogleTest programs carry the label googletest (tests/win);
        # -FA '.*' leaves out the set-up tests that they require.
        programs=$(ctest --test-dir "$KV_BUILD_DIR" -N -L '^googletest$' -FA '.*' |
            sed -nE 's/^ *Test +#[0-9]+: (.*)$/\1/p')
        if [ -n "$filter" ] && ! grep -qxF -- "$program" <<<"$programs"; then
            kv_usage_error "$program is no GoogleTest program; only these take a filter:
$(sed 's/^/  /' <<<"$programs")"
        fi
    fi
    kv_build "$mode"
    if [ -z "$program" ]; then
        run "$(tree_name "$mode")'s tests, with $dll" "$KV_BUILD_DIR" "$(treereport "$mode")" \
            windows_ctest "$KV_BUILD_DIR" --output-on-failure
        summary
    fi
    if [ -z "$filter" ]; then
        run "$(tree_name "$mode")'s test $program, with $dll" "$KV_BUILD_DIR" \
            "$(treereport "$mode-$program")" \
            windows_ctest "$KV_BUILD_DIR" -R "$program_re" --output-on-failure
        summary
    fi
    # One program with a filter: its own output, and the counts of its
    # cases from the report that GoogleTest writes (a Windows path, since
    # the program runs under wine).
    report=$(treereport "$mode-$program-cases")
    rm -f "$report"
    GTEST_OUTPUT="xml:$(kv_winpath "$report")"
    export GTEST_FILTER=$filter GTEST_OUTPUT
    label="$(tree_name "$mode")'s $program, the cases $filter, with $dll"
    echo "=== $label ($KV_BUILD_DIR)"
    windows_ctest "$KV_BUILD_DIR" -R "$program_re" --verbose || status=1
    if [ ! -f "$report" ]; then
        # The program ended before it wrote its report (a fault, a time-out).
        echo "$program wrote no report of its cases (see its output above)"
        echo "0 passed, 1 failed"
        echo "failed: $program ($label)"
        exit 1
    fi
    reports=("$report")
    labels=("$label")
    read -r passed _ _ < <("$KV_ROOT/scripts/lib/junit_counts.py" "$report")
    if [ "$passed" -eq 0 ] && ! grep -q '<testcase' "$report"; then
        echo "no case of $program matches the filter $filter"
    fi
    summary
    ;;
esac

kv_build windows
windows=$KV_BUILD_DIR
kv_build native
native=$KV_BUILD_DIR
kv_build windows-clang
clang=$KV_BUILD_DIR

run "the native tree's tests" "$native" "$KV_ROOT/build/native-tests.xml" \
    ctest --test-dir "$native" --output-on-failure
# The Windows tests one after the other (windows_ctest).
kv_use_build "$windows"
run "the MinGW tree's tests, with the MinGW-built Keyvane.FMX" "$windows" "$KV_ROOT/build/windows-tests.xml" \
    windows_ctest "$windows" --output-on-failure
kv_use_build "$clang"
run "the clang tree's tests, with the clang-built Keyvane.FMX" "$clang" "$KV_ROOT/build/windows-clang-tests.xml" \
    windows_ctest "$clang" --output-on-failure
# The MinGW-built test programs, in their own tree's prefix, loading the
# clang-built DLL in place of the one beside them.
kv_use_build "$windows"
KEYVANE_PLUGIN=$(kv_winpath "$clang/bin/Keyvane.FMX")
export KEYVANE_PLUGIN
run "the MinGW tree's test programs, with the clang-built Keyvane.FMX" "$clang/bin" \
    "$KV_ROOT/build/windows-mingw-tests-clang-dll.xml" \
    windows_ctest "$windows" -L '^googletest$' --output-on-failure
unset KEYVANE_PLUGIN
summary
