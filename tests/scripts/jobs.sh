#!/usr/bin/env bash
# Checks the number of jobs that builds and test runs take (kv_jobs,
# scripts/lib/build.sh): CMAKE_BUILD_PARALLEL_LEVEL and CTEST_PARALLEL_LEVEL
# where the user set them, every core where they are unset or empty, and a
# failure naming the variable where one is no number; then that
# scripts/test.sh native hands those numbers to cmake --build and ctest,
# and stops before any set-up or build where one is no number; and that no
# other script asks nproc. cmake,
# ctest and dpkg-query on PATH are stand-ins: the first two note their
# arguments and build and test nothing, the last answers every package
# installed, so that the set-up installs nothing.
#   jobs.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The whole run ends before CTest's limit of it; each run is cut to what is
# left.
kv_deadline "${KV_SECONDS[jobs]}"
cores=$(nproc)

# ask KIND VALUE: kv_jobs KIND with its variable set to VALUE ("-": unset,
# "empty": the empty text) and the other unset; the variable's name in
# name, its answer in out, its errors in err, its exit code in rc.
ask() {
    case $1 in
        build) name=CMAKE_BUILD_PARALLEL_LEVEL ;;
        test) name=CTEST_PARALLEL_LEVEL ;;
        *) name=KV_TEST_NO_SUCH_LEVEL ;;
    esac
    rc=0
    out=$(
        unset CMAKE_BUILD_PARALLEL_LEVEL CTEST_PARALLEL_LEVEL
        case $2 in -) ;; empty) export "$name=" ;; *) export "$name=$2" ;; esac
        kv_jobs "$1" 2>"$work/err"
    ) || rc=$?
    err=$(cat "$work/err")
}

# KIND VALUE ANSWER: "cores" is every core; "fails" a failure that names
# the variable and its value.
while read -r kind value answer; do
    ask "$kind" "$value"
    what="kv_jobs $kind, its variable $value"
    case $answer in
        fails)
            kv_check "$what: exit code" 1 "$rc"
            kv_check "$what: answer" "" "$out"
            kv_check "$what: error" "jobs.sh: $name=\"$value\": not a number of jobs (a whole number from 1)" "$err"
            ;;
        cores)
            kv_check "$what: answer" "0 $cores" "$rc $out"
            ;;
        *)
            kv_check "$what: answer" "0 $answer" "$rc $out"
            ;;
    esac
done <<'CASES'
build - cores
build empty cores
build 3 3
build 16 16
build 0 fails
build -2 fails
build abc fails
build 4x fails
test - cores
test empty cores
test 4 4
test 1.5 fails
CASES
ask other 3
kv_check "kv_jobs other: exit code and error" "2 usage: kv_jobs build|test" "$rc $err"

# Every script takes its jobs from kv_jobs: no other calls nproc (this
# one, for the answers it expects).
kv_check "the scripts that call nproc" "scripts/lib/build.sh tests/scripts/jobs.sh" \
    "$(cd "$KV_ROOT" && grep -rlw nproc --include='*.sh' scripts tests cmake | sort | xargs)"

# The stand-ins. cmake makes the folder that a configuration (-B) names.
mkdir "$work/bin"
cat >"$work/bin/cmake" <<'SH'
#!/usr/bin/env bash
echo "cmake $*" >>"$KV_TEST_CALLS"
for ((i = 1; i < $#; i++)); do
    [ "${!i}" = -B ] && j=$((i + 1)) && mkdir -p "${!j}"
done
exit 0
SH
cat >"$work/bin/ctest" <<'SH'
#!/usr/bin/env bash
echo "ctest $*" >>"$KV_TEST_CALLS"
echo "100% tests passed, 0 tests failed out of 1"
SH
cat >"$work/bin/dpkg-query" <<'SH'
#!/usr/bin/env bash
echo "install ok installed"
SH
chmod +x "$work/bin/cmake" "$work/bin/ctest" "$work/bin/dpkg-query"

# native BUILD_JOBS TEST_JOBS: scripts/test.sh native, bounded, with the two
# variables set so ("-": unset); KV_RC its exit code, $work/out its output,
# $work/calls the stand-ins' calls.
native() {
    : >"$work/out"
    : >"$work/calls"
    local set=(-u CMAKE_BUILD_PARALLEL_LEVEL -u CTEST_PARALLEL_LEVEL)
    [ "$1" = - ] || set+=("CMAKE_BUILD_PARALLEL_LEVEL=$1")
    [ "$2" = - ] || set+=("CTEST_PARALLEL_LEVEL=$2")
    kv_run_bounded "${KV_SECONDS[jobs.run]}" "$work/out" env "${set[@]}" \
        PATH="$work/bin:$PATH" KV_TEST_CALLS="$work/calls" KEYVANE_BUILD="$work/build" \
        "$KV_ROOT/scripts/test.sh" native
}
# jobs_of TOOL: the -j that TOOL's one run of that kind was given (cmake's
# build, not its configuration), or what it was given instead.
jobs_of() {
    local calls
    calls=$(grep -E "^$1 --(build|test-dir) " "$work/calls" || true)
    local with_j=' -j ([^ ]+)( |$)'
    if [ "$(grep -c . <<<"$calls")" -eq 1 ] && [[ $calls =~ $with_j ]]; then
        echo "${BASH_REMATCH[1]}"
    else
        printf 'no one run with -j: %s\n' "${calls:-none}"
    fi
}

# BUILD_JOBS TEST_JOBS: the variables as set ("-": unset); each run gets
# its own, or every core.
while read -r build_jobs test_jobs; do
    native "$build_jobs" "$test_jobs"
    what="test.sh native, CMAKE_BUILD_PARALLEL_LEVEL $build_jobs and CTEST_PARALLEL_LEVEL $test_jobs"
    kv_check "$what: exit code" 0 "$KV_RC"
    kv_check "$what: its summary" "1 passed, 0 failed" "$(tail -n 1 "$work/out")"
    kv_check "$what: cmake --build's jobs" "${build_jobs/#-/$cores}" "$(jobs_of cmake)"
    kv_check "$what: ctest's jobs" "${test_jobs/#-/$cores}" "$(jobs_of ctest)"
done <<'CASES'
- -
3 -
- 2
3 2
CASES

# A variable that holds no number stops the run before its set-up and any
# build, naming it.
while read -r build_jobs test_jobs name value; do
    native "$build_jobs" "$test_jobs"
    what="test.sh native, $name=$value"
    kv_check "$what: exit code" 1 "$KV_RC"
    kv_check "$what: its error" "test.sh: $name=\"$value\": not a number of jobs (a whole number from 1)" \
        "$(cat "$work/out")"
    kv_check "$what: nothing configured, built or run" "" "$(cat "$work/calls")"
done <<'CASES'
many - CMAKE_BUILD_PARALLEL_LEVEL many
- 0 CTEST_PARALLEL_LEVEL 0
CASES
exit $kv_failed
