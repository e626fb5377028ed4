#!/usr/bin/env bash
# Checks the naming style that .clang-tidy states on every source outside
# the plug-in's own (host/, bench/, tests/, demo/): configures compile
# databases of the Windows code (clang's cross build) and of the native code
# in a temporary folder, without building, and runs clang-tidy on each of
# their sources in those folders, and on the headers of those folders that
# they include. Fails naming each identifier out of style, and fails when
# clang-tidy checked no file, a folder had no source to check, or
# clang-tidy could not check a file (a crash, a source it could not
# compile). Then checks the host side's boundary (host/, demo/, bench/,
# tests/win/, tests/person/): in both databases its include path reaches
# no folder of the plug-in's own headers, and no file there names one,
# but for the benchmark's includes named below. A plug-in header included
# there fails clang-tidy's compile too, naming the header. clang-tidy runs
# CMAKE_BUILD_PARALLEL_LEVEL files at a time, every core's worth when unset.
#   scripts/naming.sh
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cd "$KV_ROOT"
jobs=$(kv_jobs build)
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
failed=0
python3 - "$work" "$KV_ROOT" "$jobs" <<'PY' || failed=1
import concurrent.futures, json, os, re, shlex, subprocess, sys

work, root, jobs = sys.argv[1], sys.argv[2], int(sys.argv[3])
real_root = os.path.realpath(root)
folders = ('host', 'bench', 'tests', 'demo')
# The host side knows the plug-in through the interface the database host
# defines alone: no folder of the plug-in's sources but the interface's,
# and not the generated headers, is on its include path.
host_side = ('host', 'demo', 'bench', os.path.join('tests', 'win'), os.path.join('tests', 'person'))
plugin_folders = ('frame', 'functions', 'keypad', 'resources')
interface = os.path.join('frame', 'interface')

def include_folders(e):
    args = e['arguments'] if 'arguments' in e else shlex.split(e['command'])
    words = []
    for a in args:
        if a.startswith('@'):
            with open(os.path.join(e['directory'], a[1:])) as f:
                words += shlex.split(f.read())
        else:
            words.append(a)
    for i, w in enumerate(words):
        if w in ('-I', '-isystem', '-iquote', '-idirafter') and i + 1 < len(words):
            yield words[i + 1]
        elif w.startswith('-I') and len(w) > 2:
            yield w[2:]

def plugin_folder(folder, generated):
    real = os.path.realpath(folder)
    if real == generated:
        return 'generated/, the generated headers'
    rel = os.path.relpath(real, real_root)
    if rel.split(os.sep)[0] in plugin_folders and not (
            rel == interface or rel.startswith(interface + os.sep)):
        return rel + '/'
    return None

entries, where, reached, host_compiles = {}, {}, set(), 0
for preset in ('native', 'windows-clang'):
    generated = os.path.realpath(os.path.join(work, preset, 'generated'))
    with open(os.path.join(work, preset, 'compile_commands.json')) as f:
        for e in json.load(f):
            path = os.path.join(e['directory'], e['file'])
            rel = os.path.relpath(os.path.realpath(path), real_root)
            if rel.split(os.sep)[0] in folders:
                entries[rel], where[rel] = e, path
            if any(rel.startswith(d + os.sep) for d in host_side):
                host_compiles += 1
                for folder in include_folders(e):
                    what = plugin_folder(os.path.join(e['directory'], folder), generated)
                    if what:
                        reached.add('    %s (%s): %s' % (rel, preset, what))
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
if reached:
    print("FAIL the host side's include path reaches the plug-in's own headers:")
    print('\n'.join(sorted(reached)))
if found or broken or reached:
    sys.exit(1)
print('ok   names in host/, demo/, bench/ and tests/ follow .clang-tidy (%d files)' % len(files))
print("ok   the host side's include path reaches no folder of the plug-in's own headers"
      ' (%d compiles of both trees)' % host_compiles)
PY

# A second line of defence, which also covers a file no build compiles: no
# file of the host side names a header of the plug-in's own (each header
# of frame/ but the interface's, of functions/, keypad/ and resources/, and
# the version header made from frame/version.h.in), but for the benchmark's
# two below, which bench/CMakeLists.txt copies into its include path.
host_side=(host demo bench tests/win tests/person)
declare -A own=() allowed=() used=()
while read -r header; do own[$header]=1; done < <(
    find frame functions keypad resources -path frame/interface -prune -o \
        -type f \( -name '*.h' -o -name '*.h.in' \) -printf '%f\n' | sed 's/\.in$//')
while read -r file header; do allowed["$file $header"]=1; done <<'ALLOWED'
bench/baseline.cpp version.h
bench/callrows.cpp version.h
bench/dialogs.cpp bevel.h
ALLOWED
seen=()
while IFS=: read -r file line text; do
    header=${text#*[\"<]}
    header=${header%%[\">]*}
    header=${header##*/}
    [ -n "${own[$header]:-}" ] || continue
    if [ -n "${allowed["$file $header"]:-}" ]; then
        used["$file $header"]=1
    else
        seen+=("$file:$line: $header")
    fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^">]+[">]' "${host_side[@]}")
stale=()
for pair in "${!allowed[@]}"; do
    [ -n "${used[$pair]:-}" ] || stale+=("$pair")
done
if [ ${#seen[@]} -gt 0 ]; then
    echo "FAIL host-side code that includes the plug-in's own headers:"
    printf '    %s\n' "${seen[@]}" | sort
fi
if [ ${#stale[@]} -gt 0 ]; then
    echo "FAIL naming.sh allows host-side files a plug-in header they no longer include:"
    printf '    %s\n' "${stale[@]}" | sort
fi
if [ ${#seen[@]} -eq 0 ] && [ ${#stale[@]} -eq 0 ]; then
    echo "ok   the host side (${host_side[*]}) includes none of the plug-in's own headers, but for the benchmark's ${#allowed[@]} named"
else
    failed=1
fi
exit $failed
