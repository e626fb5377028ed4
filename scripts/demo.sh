#!/usr/bin/env bash
# Sets up what is missing, builds Keyvane.FMX and the demo host, and opens the
# keypad. With a display, you key the entry yourself. Without one (or with
# --keys) the keys are pressed for you on a virtual screen, and a screenshot
# of the open keypad is saved as keypad.png in the build folder. Exits as the
# demo does: 0 only when the keypad showed and answered what its keys key.
#   scripts/demo.sh [--keys "1 2 . 5 - OK"] [--caption TEXT] [--position X|Y]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup
kv_build windows Keyvane keyvane-demo
out=$KV_BUILD_DIR

args=("$@")
scripted=0
for a in "$@"; do [ "$a" = "--keys" ] && scripted=1; done
if [ -z "${DISPLAY:-}" ] && [ $scripted -eq 0 ]; then
    args+=(--keys "1 2 . 5 - OK")
    scripted=1
fi
# The demo writes its screenshot where a Windows program can name any
# path: a folder of plain characters, not the build's, whose path may hold
# letters that the demo's (ANSI) arguments cannot.
shots=''
if [ $scripted -eq 1 ]; then
    rm -f "$out/keypad.bmp" "$out/keypad.png"
    shots=$(mktemp -d "$(kv_plain_tmp)/keyvane-demo.XXXXXX")
    kv_on_exit 'rm -rf "$shots"'
    args+=(--shot "$(kv_winpath "$shots/keypad.bmp")")
fi
# On this machine's own display when there is one, else on a virtual one.
# The demo's exit code is this script's: not 0 when the keypad did not show
# or did not answer what its keys should (the demo says why on stderr).
rc=0
KV_HEADLESS_USE_DISPLAY=1 KV_XVFB_SCREEN=1024x768x24 \
    kv_headless "$KV_WINE" "$out/bin/keyvane-demo.exe" "${args[@]}" || rc=$?
if [ -n "$shots" ] && [ -f "$shots/keypad.bmp" ]; then
    mv "$shots/keypad.bmp" "$out/keypad.bmp"
    convert "$out/keypad.bmp" "$out/keypad.png"
    echo "Screenshot of the open keypad: ${out#"$KV_ROOT"/}/keypad.png"
elif [ -n "$shots" ] && [ "$rc" -eq 0 ]; then
    echo "demo: the keypad answered, but no screenshot was written" >&2
    rc=1
fi
exit "$rc"
