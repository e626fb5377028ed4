#!/usr/bin/env bash
# Checks the naming style that .clang-tidy states on every source outside
# the plug-in's own (host/, bench/, tests/, demo/): configures compile
# databases of the Windows code (clang's cross build) and of the native code
# in a temporary folder, without building, and runs clang-tidy on each of
# their sources in those folders, and on the headers of those folders that
# they include. Fails naming each identifier out of style, and fails when
# clang-tidy checked no file, a folder had no source to check, or
# clang-tidy could not check a file (a crash, a source it could not
# compile). Then checks that the host side includes none of the
# plug-in's own headers.
#   scripts/naming.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
command -v clang-tidy >/dev/null || { echo "FAIL no clang-tidy (scripts/setup.sh native installs it)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for preset in windows-clang native; do
    cmake --preset "$preset" -B "$work/$preset" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/$preset.log" 2>&1 ||
        { cat "$work/$preset.log"; echo "FAIL naming: the $preset preset does not configure"; exit 1; }
done
# One database, each source outside the plug-in once, the Windows build's where both
# have it (the native build has the window-free half only); clang-tidy runs
# on each source of it, side by side. The folders are told by the path
# below this checkout, never by a pattern holding the checkout's own path,
# in which "+", "(" or "." would mean something else; the headers are
# picked with that path escaped.
python3 - "$work" "$KV_ROOT" "$(nproc)" <<'PY'
import concurrent.futures, json, os, re, subprocess, sys

work, root, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
real_root = os.path.realpath(root)
folders = ('host', 'bench', 'tests', 'demo')
entries, where = {}, {}
for preset in ('native', 'windows-clang'):
    with open(os.path.join(work, preset, 'compile_commands.json')) as f:
        for e in json.load(f):
            path = os.path.join(e['directory'], e['file'])
            rel = os.path.relpath(os.path.realpath(path), real_root)
            if rel.split(os.sep)[0] in folders:
                entries[rel], where[rel] = e, path
files = sorted(entries)
bare = [d for d in folders if not any(f.startswith(d + os.sep) for f in files)]
if bare:
    print('FAIL naming: no source of %s in the compile databases: nothing there would be checked'
          % ', '.join(d + '/' for d in bare))
    sys.exit(1)
os.makedirs(os.path.join(work, 'all'))
with open(os.path.join(work, 'all', 'compile_commands.json'), 'w') as f:
    json.dump([entries[rel] for rel in files], f)

# clang-tidy's patterns are POSIX extended expressions: each character
# that means something there is taken literally with a backslash. The
# checkout as this shell and as the file system name it (a link on the way).
def literal(text):
    return ''.join('\\' + c if c in '.[]()*+?{}|^$\\' else c for c in text)
roots = '|'.join(sorted({literal(root), literal(real_root)}))
header_filter = '^(%s)/(%s)/' % (roots, '|'.join(folders))

def tidy(rel):
    run = subprocess.run(['clang-tidy', '-p', os.path.join(work, 'all'), '--quiet',
                          '--header-filter=' + header_filter, where[rel]],
                         stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    return rel, run.returncode, run.stdout.decode('utf-8', 'replace')

diagnostic = re.compile(r'^(.+):[0-9]+:[0-9]+: (warning|error): ')
colour = re.compile(r'\x1b\[[0-9;]*m')
found, broken = set(), []
with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
    for rel, rc, out in pool.map(tidy, files):
        lines = [colour.sub('', l) for l in out.splitlines()]
        seen = [l for l in lines if diagnostic.match(l)]
        found.update(seen)
        # Exit 1 with the diagnostics it printed is clang-tidy's verdict;
        # any other exit, or 1 with nothing said, is clang-tidy failing.
        if rc not in (0, 1) or (rc == 1 and not seen):
            why = 'ended by signal %d' % -rc if rc < 0 else 'exit %d' % rc
            broken.append((rel, why, lines[-5:]))
if found:
    names = sorted(l for l in found if 'readability-identifier-naming' in l)
    other = sorted(l for l in found if 'readability-identifier-naming' not in l)
    if names:
        print('FAIL names out of the naming style of .clang-tidy (%d files checked):' % len(files))
        print('\n'.join(names))
    if other:
        print('FAIL clang-tidy could not check these sources as they stand:')
        print('\n'.join(other))
for rel, why, tail in broken[:5]:
    print('FAIL clang-tidy on %s: %s; its last lines:' % (rel, why))
    print('\n'.join('    ' + l for l in tail) or '    (none)')
if len(broken) > 5:
    print('FAIL clang-tidy on %d more: %s' % (len(broken) - 5, ', '.join(r for r, _, _ in broken[5:])))
if found or broken:
    sys.exit(1)
print('ok   names in host/, demo/, bench/ and tests/ follow .clang-tidy (%d files)' % len(files))
PY

# The host library, the demo, the benchmark and the Windows tests know the
# plug-in only as the database host does: through the interface header
# (frame/fmextern.h) and what the loaded file shows. The one exception is
# the benchmark's required-calls dialog, which draws the keypad's own bevel.
internal='"(plugin|keypad|numpad|paint|position|resource|bevel)\.h"'
seen=$(grep -rnE "#include $internal" host demo bench tests/win tests/person |
    grep -v '^bench/dialogs.cpp:[0-9]*:#include "bevel.h"$' || true)
if [ -n "$seen" ]; then
    echo "host-side code that includes the plug-in's own headers:"
    echo "$seen"
    exit 1
fi
echo "ok   the host side (host, demo, bench, tests/win, tests/person) includes none of the plug-in's own headers"
