#!/usr/bin/env bash
# Sets up what is missing, builds Keyvane.FMX and the demo host, and opens the
# keypad. With a display, you key the entry yourself. Without one (or with
# --keys) the keys are pressed for you on a virtual screen, and a screenshot
# of the open keypad is saved as build/windows/keypad.png.
#   scripts/demo.sh [--keys "1 2 . 5 - OK"] [--caption TEXT] [--position X|Y]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

cmake --preset windows >/dev/null
cmake --build --preset windows -j "$(nproc)" --target Keyvane keyvane-demo

out=build/windows
export WINEPREFIX="$PWD/$out/wineprefix"
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

args=("$@")
scripted=0
for a in "$@"; do [ "$a" = "--keys" ] && scripted=1; done
if [ -z "${DISPLAY:-}" ] && [ $scripted -eq 0 ]; then
    args+=(--keys "1 2 . 5 - OK")
    scripted=1
fi

demo=("$PWD/scripts/wine-run.sh" "$out/bin/keyvane-demo.exe")
if [ $scripted -eq 1 ]; then
    rm -f "$out/keypad.bmp"
    args+=(--shot "$out/keypad.bmp")
fi
if [ -z "${DISPLAY:-}" ]; then
    # The wine server goes before the virtual screen does, so that none of
    # wine's own processes is left talking to a closed display.
    xvfb-run -a -s "-screen 0 1024x768x24" \
        bash -c '"$@"; rc=$?; wineserver -k >/dev/null 2>&1; exit $rc' demo "${demo[@]}" "${args[@]}"
else
    "${demo[@]}" "${args[@]}"
fi
if [ -f "$out/keypad.bmp" ]; then
    convert "$out/keypad.bmp" "$out/keypad.png"
    echo "Screenshot of the open keypad: $out/keypad.png"
fi
