#!/usr/bin/env bash
# Builds the plug-in and its soak, runs the full soak on a virtual screen and
# prints the figures: GDI objects, windows and private memory before and
# after 1,000 keypad openings and 10,000 paints of one keypad.
#   scripts/soak.sh
# KEYVANE_SOAK_BUILD=DIR builds and runs in DIR instead of build/windows.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

out=${KEYVANE_SOAK_BUILD:-build/windows}
if [ "$out" = build/windows ]; then
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target soak_tests
else
    cmake -S . -B "$out" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$out" -j "$(nproc)" --target soak_tests
fi

export WINEPREFIX="$PWD/$out/wineprefix"
# End only this build's own wine server, whatever happens.
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

xvfb-run -a -s "-screen 0 1280x1024x24" \
    scripts/wine-run.sh "$out/bin/soak_tests.exe" --full
