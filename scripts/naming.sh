#!/usr/bin/env bash
# Checks the naming style that .clang-tidy states on every source outside
# the plug-in's own (host/, bench/, tests/, demo/): configures compile
# databases of the Windows code (clang's cross build) and of the native code
# in a temporary folder, without building, and runs clang-tidy over both.
# Fails naming each identifier out of style. Then checks that the support
# code includes none of the plug-in's own headers.
#   scripts/naming.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
command -v run-clang-tidy >/dev/null || { echo "no run-clang-tidy (scripts/setup.sh installs clang-tidy)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for preset in windows-clang native; do
    cmake --preset "$preset" -B "$work/$preset" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/$preset.log" 2>&1 ||
        { cat "$work/$preset.log"; exit 1; }
done
# One database: each support source once, the Windows build's where both
# have it (the native build has the window-free half only).
python3 - "$work" <<'PY'
import json, os, sys
work = sys.argv[1]
entries = {}
for preset in ('native', 'windows-clang'):
    for e in json.load(open(os.path.join(work, preset, 'compile_commands.json'))):
        rel = os.path.relpath(e['file'], os.getcwd())
        if rel.split(os.sep)[0] in ('host', 'bench', 'tests', 'demo'):
            entries[e['file']] = e
os.makedirs(os.path.join(work, 'all'))
json.dump(list(entries.values()), open(os.path.join(work, 'all', 'compile_commands.json'), 'w'))
PY
out=$work/tidy.txt
run-clang-tidy -p "$work/all" -j "$(nproc)" -quiet "$KV_ROOT/(host|bench|tests|demo)/" >"$out" 2>&1 || true
found=$(sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '(warning|error):' | sort -u || true)
if [ -n "$found" ]; then
    echo "out of the naming style of .clang-tidy:"
    echo "$found"
    exit 1
fi
echo "ok   names in host/, demo/, bench/ and tests/ follow .clang-tidy"

# The host library, the demo, the benchmark and the Windows tests know the
# plug-in only as the database host does: through the interface header
# (frame/fmextern.h) and what the loaded file shows. The one exception is
# the benchmark's required-calls dialog, which draws the keypad's own bevel.
internal='"(plugin|keypad|numpad|paint|position|resource|bevel)\.h"'
seen=$(grep -rnE "#include $internal" host demo bench tests/win tests/person |
    grep -v '^bench/dialogs.cpp:[0-9]*:#include "bevel.h"$' || true)
if [ -n "$seen" ]; then
    echo "support code that includes the plug-in's own headers:"
    echo "$seen"
    exit 1
fi
echo "ok   the support code includes none of the plug-in's own headers"
