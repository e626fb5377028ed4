#!/usr/bin/env bash
# Sets up what is missing, builds Keyvane.FMX and the demo host, and opens the
# keypad. With a display, you key the entry yourself. Without one (or with
# --keys) the keys are pressed for you on a virtual screen, and a screenshot
# of the open keypad is saved as keypad.png in the build folder. --plugin
# opens another Keyvane.FMX than the one built, the one out of a release
# zip, say. Exits as the demo does: 0 only when the keypad showed and
# answered what its keys key, 2 for a wrong command line. What it prints is
# UTF-8 with LF line ends; its own errors start with "demo.sh: ", the demo
# host's with "keyvane-demo: ".
#   scripts/demo.sh [--keys "1 2 . 5 - OK"] [--caption TEXT] [--position X|Y]
#                   [--plugin FILE]
set -euo pipefail
usage='usage: scripts/demo.sh [--keys "1 2 . 5 - OK"] [--caption TEXT] [--position X|Y]
                       [--plugin FILE]'
# The arguments as the demo host takes them, after the script's own (so
# that an option left without its value is still the last); a --plugin
# file is named by its full path, since the script works from the
# checkout.
args=()
plugin=''
scripted=0
while [ $# -gt 0 ]; do
    case $1 in
        -h | --help)
            echo "$usage"
            exit 0
            ;;
        --plugin)
            if [ $# -lt 2 ]; then
                printf "demo.sh: option '--plugin' needs a value (FILE)\n%s\n" "$usage" >&2
                exit 2
            fi
            if [ ! -f "$2" ]; then
                echo "demo.sh: --plugin '$2': no such file" >&2
                exit 2
            fi
            plugin=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
            shift 2
            continue
            ;;
        --shot | --shot=*)
            echo "demo.sh: the screenshot is the script's own (keypad.png in the build folder):" \
                "--shot is for keyvane-demo.exe run by itself" >&2
            exit 2
            ;;
        --keys | --caption | --position)
            # The value goes with its option, whatever it looks like.
            [ "$1" != --keys ] || scripted=1
            args+=("$1")
            shift
            [ $# -eq 0 ] || { args+=("$1"); shift; }
            continue
            ;;
        --keys=*) scripted=1 ;;
    esac
    args+=("$1")
    shift
done
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup
kv_build windows Keyvane keyvane-demo
out=$KV_BUILD_DIR

own=()
[ -z "$plugin" ] || own+=(--plugin "$(kv_winpath "$plugin")")
if [ -z "${DISPLAY:-}" ] && [ $scripted -eq 0 ]; then
    own+=(--keys "1 2 . 5 - OK")
    scripted=1
fi
# The demo writes its screenshot into the build folder, named from inside
# it: its wide functions take any folder's name.
if [ $scripted -eq 1 ]; then
    rm -f "$out/keypad.bmp" "$out/keypad.png"
    own+=(--shot keypad.bmp)
fi
# On this machine's own display when there is one, else on a virtual one.
# The demo's exit code is this script's: not 0 when the keypad did not show
# or did not answer what its keys should (the demo says why on stderr).
rc=0
(cd "$out" && KV_HEADLESS_USE_DISPLAY=1 KV_XVFB_SCREEN=1024x768x24 \
    kv_headless "$KV_WINE" "$out/bin/keyvane-demo.exe" "${own[@]}" "${args[@]}") || rc=$?
if [ $scripted -eq 1 ] && [ -f "$out/keypad.bmp" ]; then
    convert "$out/keypad.bmp" "$out/keypad.png"
    echo "The screenshot as PNG: ${out#"$KV_ROOT"/}/keypad.png"
elif [ $scripted -eq 1 ] && [ "$rc" -eq 0 ]; then
    echo "demo.sh: the keypad answered, but no screenshot was written" >&2
    rc=1
fi
exit "$rc"
