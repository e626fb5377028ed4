#!/usr/bin/env bash
# Sets up what is missing, builds the trees and runs every test: the
# window-free code natively under the sanitizers, the real DLL under wine on
# a virtual X server, and the DLL built by clang through its own tree's
# tests and through the MinGW-built test programs. Ends with one
# "N passed, N failed" line.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
cmake --preset windows >/dev/null
cmake --build --preset windows -j "$jobs"
cmake --preset native >/dev/null
cmake --build --preset native -j "$jobs"
cmake --preset windows-clang >/dev/null
cmake --build --preset windows-clang -j "$jobs"

export WINEPREFIX="$PWD/build/windows/wineprefix"
# End only this build's own wine server, whatever happens.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

status=0
ctest --preset native -j "$jobs" 2>&1 | tee build/native-tests.log || status=1
# The Windows tests share one X display and one wine desktop: they run one
# after the other, so that focus and the active window are theirs alone.
xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'ctest --preset windows; rc=$?; wineserver -k >/dev/null 2>&1; exit $rc' \
    2>&1 | tee build/windows-tests.log || status=1
# The clang-built DLL: its own tree's tests (its headers, its clang-built
# test programs) in that tree's prefix, then the MinGW-built test programs
# loading it in place of the DLL beside them.
clangdll=$PWD/build/windows-clang/bin/Keyvane.FMX
WINEPREFIX="$PWD/build/windows-clang/wineprefix" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'ctest --preset windows-clang; rc=$?; wineserver -k >/dev/null 2>&1; exit $rc' \
    2>&1 | tee build/windows-clang-tests.log || status=1
KEYVANE_PLUGIN="Z:${clangdll//\//\\}" xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'ctest --preset windows -R "_tests$"; rc=$?; wineserver -k >/dev/null 2>&1; exit $rc' \
    2>&1 | tee build/windows-mingw-tests-clang-dll.log || status=1

passed=0
failed=0
for log in build/native-tests.log build/windows-tests.log build/windows-clang-tests.log \
    build/windows-mingw-tests-clang-dll.log; do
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
