#!/usr/bin/env bash
# Builds Keyvane.FMX and the demo host, and opens the keypad under wine.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"
start=$PWD

usage() {
    cat <<'EOF'
usage: scripts/demo.sh [--keys "1 2 . 5 - OK"] [--caption TEXT] [--position X|Y]
                       [--plugin FILE]

Sets up what is missing (scripts/setup.sh), builds Keyvane.FMX and the demo
host, and opens the keypad under wine. With a display you key the entry
yourself; without one, or with --keys, the keys are pressed for you on a
virtual screen and a screenshot of the open keypad is saved as keypad.png in
the build folder. The demo says what became of each option: the caption
stored or refused (and why), the position used as given, moved (from where
to where, and why) or not set (centred), and the keypad's window as it stood.

  --keys "1 2 . 5 - OK"  presses these keys: 0-9 . <- + - OK ESC, in any case,
                         BS for <- (without a display, "1 2 . 5 - OK")
  --caption TEXT         the keypad's title ("Enter amount")
  --position X|Y         where the keypad's window opens; the demo says where it
                         stood, and whether it was moved or centred
  --plugin FILE          opens this Keyvane.FMX instead of the one built: the
                         very file you deploy, the one out of the release zip
  -h, --help             this help
  --version              the version

What it prints is UTF-8 with LF line ends. Its own errors start with
"demo.sh: ", the demo host's with "keyvane-demo: ".

Exits 0 when the keypad showed and answered what its keys key, 1 when it did
not (said on stderr), 2 for a wrong command line (found before anything is
set up or built), 3 for a fault in the plug-in.

KEYVANE_BUILD=DIR builds in DIR instead of build/windows; a DIR already
configured (the MinGW or the clang tree) is built as it is.
EOF
}

# The arguments as the demo host takes them; a --plugin file is named by
# its full path, since the script works from the checkout.
args=()
plugin=''
scripted=0
while [ $# -gt 0 ]; do
    option=$1
    value=''
    has_value=0
    case $option in
        --*=*)
            value=${option#*=}
            option=${option%%=*}
            has_value=1
            ;;
    esac
    case $option in
        -h | --help)
            usage
            exit 0
            ;;
        --version)
            kv_version
            ;;
        --plugin | --keys | --caption | --position) ;;
        --shot)
            kv_usage_error "unknown option '--shot': the screenshot is the script's own (keypad.png in the build folder); --shot is for keyvane-demo.exe run by itself"
            ;;
        -*) kv_usage_error "unknown option '$1'" ;;
        *) kv_usage_error "unexpected argument '$1'" ;;
    esac
    if [ $has_value -eq 0 ]; then
        # The next argument, unless it is another of the options.
        case ${2-} in
            --plugin | --keys | --caption | --position | --plugin=* | --keys=* | --caption=* | \
                --position=* | --help | --version | -h) has_value=0 ;;
            *) [ $# -lt 2 ] || has_value=1 ;;
        esac
        if [ $has_value -eq 0 ]; then
            case $option in
                --plugin) kv_usage_error "option '--plugin' needs a value (FILE)" ;;
                --keys) kv_usage_error "option '--keys' needs a value (\"1 2 . 5 - OK\")" ;;
                --caption) kv_usage_error "option '--caption' needs a value (TEXT)" ;;
                --position) kv_usage_error "option '--position' needs a value (X|Y)" ;;
            esac
        fi
        value=$2
        shift
    fi
    shift
    case $option in
        --plugin)
            [ -f "$value" ] || kv_usage_error "--plugin '$value': no such file"
            plugin=$(cd "$(dirname "$value")" && pwd)/$(basename "$value")
            ;;
        --keys)
            scripted=1
            args+=("$option" "$value")
            ;;
        *) args+=("$option" "$value") ;;
    esac
done

source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup
if [ -n "${KEYVANE_BUILD:-}" ] && [ -f "$KEYVANE_BUILD/CMakeCache.txt" ]; then
    kv_use_build "$KEYVANE_BUILD"
    cmake --build "$KV_BUILD_DIR" --target Keyvane keyvane-demo
else
    kv_build windows Keyvane keyvane-demo
fi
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
# or did not answer what its keys should (the demo says why on stderr). A
# value the demo refuses sends the user to this script's --help.
rc=0
(cd "$out" && KEYVANE_DEMO_CALLER=demo.sh KV_HEADLESS_USE_DISPLAY=1 KV_XVFB_SCREEN=1024x768x24 \
    kv_headless "$KV_WINE" "$out/bin/keyvane-demo.exe" "${own[@]}" "${args[@]}") || rc=$?
if [ $scripted -eq 1 ] && [ -f "$out/keypad.bmp" ]; then
    # No time chunks: the same keypad gives the same bytes.
    convert "$out/keypad.bmp" -strip -define png:exclude-chunks=date,time "$out/keypad.png"
    # Named from the folder the script was run in: below it, relative.
    shown=$out/keypad.png
    case $shown in "$start"/*) shown=${shown#"$start"/} ;; esac
    echo "The screenshot as PNG: $shown"
elif [ $scripted -eq 1 ] && [ "$rc" -eq 0 ]; then
    echo "demo.sh: the keypad answered, but no screenshot was written" >&2
    rc=1
fi
exit "$rc"
