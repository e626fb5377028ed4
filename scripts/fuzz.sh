#!/usr/bin/env bash
# Runs every fuzz target side by side and says how much each one ran.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
    cat <<'EOF'
usage: scripts/fuzz.sh [SECONDS]

Sets up what is missing (scripts/setup.sh native), builds the fuzz targets
in the native tree and runs them all side by side for SECONDS (default
300) each, then prints how many inputs each one executed. Each target
keeps the inputs it finds in BUILD/fuzz-runs/TARGET/corpus, so later runs
start where this one ended; a crashing input is written to
BUILD/fuzz-runs/TARGET/artifacts. The seeds in tests/fuzz/corpus are only
read. BUILD is build/native, or KEYVANE_BUILD (configured with the native
preset). The short runs of the test command (scripts/test.sh native) are
the same targets.

  -h, --help  this text
  --version   the version

Exit status: 0 when no target failed, 1 when one did, 2 for a wrong
command line.
EOF
}

case ${1:-} in
    -h | --help)
        usage
        exit 0
        ;;
    --version) kv_version ;;
    -*) kv_usage_error "unknown option '$1'" ;;
esac
[ $# -le 1 ] || kv_usage_error "too many arguments"
seconds=${1:-300}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || kv_usage_error "not a number of seconds: '$seconds'"
cd "$KV_ROOT"
kv_fuzz_targets
targets=("${KV_FUZZ_TARGETS[@]}")
kv_setup native
kv_build native "${targets[@]}" >/dev/null
build=$KV_BUILD_DIR

runs="$build/fuzz-runs"
pids=()
for t in "${targets[@]}"; do
    work="$runs/$t"
    mkdir -p "$work/corpus" "$work/artifacts"
    read -r -a extra <<<"${KV_FUZZ_ARGS[$t]}"
    (
        cd "$work"
        exec "$build/tests/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" \
            -artifact_prefix="$PWD/artifacts/" corpus "$KV_ROOT/tests/fuzz/corpus/$t" \
            >run.log 2>&1
    ) &
    pids+=($!)
done

status=0
printf '%-15s %12s %10s %8s  %s\n' target executions "per second" corpus result
for i in "${!targets[@]}"; do
    t=${targets[$i]}
    work="$runs/$t"
    rc=0
    wait "${pids[$i]}" || rc=$?
    execs=$(sed -nE 's/^stat::number_of_executed_units: *([0-9]+).*/\1/p' "$work/run.log" | tail -n 1)
    took=$(sed -nE 's/^Done [0-9]+ runs in ([0-9]+) second.*/\1/p' "$work/run.log" | tail -n 1)
    rate=-
    [ -n "$execs" ] && [ -n "$took" ] && [ "$took" -gt 0 ] && rate=$((execs / took))
    files=$(find "$work/corpus" -type f | wc -l)
    result=ok
    if [ "$rc" -ne 0 ]; then
        result="FAILED (exit $rc), see $work/run.log"
        status=1
    fi
    printf '%-15s %12s %10s %8s  %s\n' "$t" "${execs:--}" "$rate" "$files" "$result"
done

for t in "${targets[@]}"; do
    for a in "$runs/$t"/artifacts/*; do
        [ -e "$a" ] || continue
        echo
        echo "$t: input that failed: $a"
        od -A d -t x1 "$a" | head -n 8
        grep -E -A1 'check failed|ERROR: (AddressSanitizer|libFuzzer)|runtime error' "$runs/$t/run.log" | head -n 6 || true
    done
done
exit $status
