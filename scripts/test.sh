#!/usr/bin/env bash
# Sets up what is missing, builds the trees and runs every test: the
# window-free code natively under the sanitizers, the real DLL under wine on
# a virtual X server, and the DLL built by clang through its own tree's
# tests and through the MinGW-built test programs. Ends with one
# "N passed, N failed" line. The trees are the presets' own folders.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup
unset KEYVANE_BUILD

kv_build windows
windows=$KV_BUILD_DIR
kv_build native
native=$KV_BUILD_DIR
kv_build windows-clang
clang=$KV_BUILD_DIR

logs=()
status=0
# run LOG COMMAND...: runs a test command, its output also kept in LOG.
run() {
    local log=$1
    shift
    logs+=("$log")
    "$@" 2>&1 | tee "$log" || status=1
}
run build/native-tests.log ctest --test-dir "$native" -j "$(nproc)" --output-on-failure
# The Windows tests share one X display and one wine desktop: they run one
# after the other, so that focus and the active window are theirs alone.
kv_use_build "$windows"
run build/windows-tests.log kv_headless ctest --test-dir "$windows" --output-on-failure
kv_use_build "$clang"
run build/windows-clang-tests.log kv_headless ctest --test-dir "$clang" --output-on-failure
# The MinGW-built test programs, in their own tree's prefix, loading the
# clang-built DLL in place of the one beside them.
kv_use_build "$windows"
KEYVANE_PLUGIN=$(kv_winpath "$clang/bin/Keyvane.FMX")
export KEYVANE_PLUGIN
run build/windows-mingw-tests-clang-dll.log \
    kv_headless ctest --test-dir "$windows" -R "_tests$" --output-on-failure
unset KEYVANE_PLUGIN

passed=0
failed=0
for log in "${logs[@]}"; do
    line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [ -z "$line" ]; then
        echo "no test summary in $log"
        status=1
        continue
    fi
    f=$(sed -E 's/.*passed, ([0-9]+) tests? failed out of ([0-9]+).*/\1/' <<<"$line")
    t=$(sed -E 's/.*failed out of ([0-9]+).*/\1/' <<<"$line")
    passed=$((passed + t - f))
    failed=$((failed + f))
done
[ "$passed" -gt 0 ] || status=1
echo "$passed passed, $failed failed"
exit $status
