#!/usr/bin/env bash
# Runs every fuzz target side by side for the given number of seconds
# (default 300 each) and prints how many inputs each one executed.
#   scripts/fuzz.sh [seconds]
# BUILD_DIR picks the build tree (default build/native, configured with the
# native preset when missing). Each target keeps the inputs it finds in
# <build>/fuzz-runs/<target>/corpus, so later runs start where this one
# ended; the seeds in tests/fuzz/corpus are only read. A crashing input is
# written to <build>/fuzz-runs/<target>/artifacts.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-300}
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "usage: $0 [seconds]" >&2; exit 2; }
build=${BUILD_DIR:-build/native}
targets=(fuzz_position fuzz_caption fuzz_keys fuzz_dispatch)

if [ ! -f "$build/CMakeCache.txt" ]; then
    scripts/setup.sh
    if [ "$build" = build/native ]; then
        cmake --preset native >/dev/null
    else
        cmake -S . -B "$build" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
            -DKEYVANE_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
    fi
fi
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >/dev/null

runs="$build/fuzz-runs"
pids=()
for t in "${targets[@]}"; do
    work="$runs/$t"
    mkdir -p "$work/corpus" "$work/artifacts"
    extra=()
    # A key sequence needs little more than 256 keys to reach every limit.
    [ "$t" = fuzz_keys ] && extra=(-max_len=1024)
    (
        cd "$work"
        exec "$OLDPWD/$build/tests/fuzz/$t" -max_total_time="$seconds" -print_final_stats=1 "${extra[@]}" \
            -artifact_prefix="$PWD/artifacts/" corpus "$OLDPWD/tests/fuzz/corpus/$t" \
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
