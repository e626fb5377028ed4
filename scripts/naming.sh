#!/usr/bin/env bash
# Checks the naming style that .clang-tidy states on every source outside
# the plug-in's own (host/, bench/, tests/): configures compile databases of
# the Windows code (clang's cross build) and of the native code in a
# temporary folder, without building, and runs clang-tidy over both.
# Fails naming each identifier out of style.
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
        if rel.split(os.sep)[0] in ('host', 'bench', 'tests'):
            entries[e['file']] = e
os.makedirs(os.path.join(work, 'all'))
json.dump(list(entries.values()), open(os.path.join(work, 'all', 'compile_commands.json'), 'w'))
PY
out=$work/tidy.txt
run-clang-tidy -p "$work/all" -j "$(nproc)" -quiet "$KV_ROOT/(host|bench|tests)/" >"$out" 2>&1 || true
found=$(sed 's/\x1b\[[0-9;]*m//g' "$out" | grep -E '(warning|error):' | sort -u || true)
if [ -n "$found" ]; then
    echo "out of the naming style of .clang-tidy:"
    echo "$found"
    exit 1
fi
echo "ok   names in host/, bench/ and tests/ follow .clang-tidy"
