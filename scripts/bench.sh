#!/usr/bin/env bash
# The benchmark: each figure of the plug-in beside its baseline.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"

usage() {
    cat <<'EOF'
usage: scripts/bench.sh [--samples N] [--calls N] [--opens N] [--presses N]
                        [--control] [--plugin FILE] [--baseline FILE] [--minimal FILE]
Sets up what is missing, builds Keyvane.FMX and the benchmark, runs it under
wine on a virtual X screen in the build's own wine prefix and prints one
table: each figure of the plug-in beside its baseline from the same run,
their ratio and its spread. The options go to the benchmark, e.g.
  scripts/bench.sh --samples 201 --opens 300

  --samples N        samples of each call row (101; at most 4096)
  --calls N          calls a sample (20000)
  --opens N          rounds of keypad openings (by default, until the interval
                     is narrow)
  --presses N        key presses a side (by default, until the interval is
                     narrow)
  --control          a control run: the plug-in's side of the keypad rows opens
                     the required calls' dialog too, showing the method's bias
  --plugin FILE      measures this Keyvane.FMX instead of the one built
  --baseline FILE    another baseline DLL than the one built
  --minimal FILE     another minimal DLL than the one built
  --help             this help
  --version          the version

The default run took 34 s on a machine shared with other builds; the keypad
rows take more rounds where the machine is noisier. The run bounds itself:
the keypad rows stop at 2000 rounds of openings and 4000 key presses a side,
and a keypad still open after 10 s is ended (one that never stood painted
fails the run). Ctrl-C ends it at any time.

Exits 0 when the run ended and each side did its work, 1 when a check or the
run failed, 2 for a wrong command line.
EOF
}

# Each option, checked here; the files are handed over by their Windows
# paths once the build's prefix exists.
args=()
files=()
while [ $# -gt 0 ]; do
    case $1 in
        -h | --help)
            usage
            exit 0
            ;;
        --version)
            kv_version
            ;;
        --control) args+=("$1") ;;
        --samples | --calls | --opens | --presses)
            [ $# -ge 2 ] || kv_usage_error "option '$1' needs a value (N)"
            [[ $2 =~ ^[0-9]+$ ]] || kv_usage_error "option '$1': '$2' is not a whole number"
            args+=("$1" "$2")
            shift
            ;;
        --plugin | --baseline | --minimal)
            [ $# -ge 2 ] || kv_usage_error "option '$1' needs a value (FILE)"
            [ -f "$2" ] || kv_usage_error "$1 '$2': no such file"
            files+=("$1" "$(cd "$(dirname "$2")" && pwd)/$(basename "$2")")
            shift
            ;;
        -*) kv_usage_error "unknown option '$1'" ;;
        *) kv_usage_error "unexpected argument '$1'" ;;
    esac
    shift
done
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
kv_setup windows
kv_build windows keyvane-bench
for ((i = 0; i < ${#files[@]}; i += 2)); do
    args+=("${files[i]}" "$(kv_winpath "${files[i + 1]}")")
done
WINEPREFIX=$KV_WINEPREFIX kv_wine_prepare
WINEPREFIX=$KV_WINEPREFIX exec "$KV_HEADLESS" "$KV_WINE" "$KV_BUILD_DIR/bin/keyvane-bench.exe" "${args[@]}"
