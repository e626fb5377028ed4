#!/usr/bin/env bash
# The naming check: clang-tidy on every source outside the plug-in's own.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"
source "$(dirname "$0")/lib/checks.sh"
case ${1:-} in
    '') ;;
    -h | --help)
        cat <<'USAGE'
usage: scripts/naming.sh
Checks with clang-tidy the naming style of .clang-tidy on the sources in
host/, bench/, tests/ and demo/ (every source outside the plug-in's own),
in both the Windows (clang's cross build) and the native compile
databases: it configures each in a temporary folder, builds nothing, and
runs run-clang-tidy over the database's sources in those folders and the
headers there that they include (the few sources that both trees build
are checked in each). Runs CMAKE_BUILD_PARALLEL_LEVEL files at a time, one
a core when it is unset; both trees take about 10 s on 4 cores.

  --help             this help
  --version          the version

Exits 0 when every name follows the style; 1 naming each name out of
style, each source clang-tidy could not compile (a plug-in header included
from the host side is not on its include path, so it fails here too) or
crashed on, and a database with no source there to check; 2 for a wrong
command line.
USAGE
        exit 0
        ;;
    --version) kv_version ;;
    *) kv_usage_error "unknown option '$1'" ;;
esac
# The checkout by its physical path, links resolved: CMake writes the
# databases' paths from the folder it is run in.
cd -P "$(dirname "$0")/.."
root=$PWD
command -v run-clang-tidy >/dev/null ||
    { echo "FAIL naming: no run-clang-tidy (scripts/setup.sh native installs clang-tidy)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The checkout's path taken literally in a regular expression (Python's for
# the sources, POSIX extended for the headers and for grep): a checkout
# under "My Tills (2)" has characters that mean something there. Only
# folders below the checkout count, so a checkout that itself sits in a
# folder named tests/ does not pull in the plug-in's own.
literal=$(sed 's/[][\\.*+?^$(){}|]/\\&/g' <<<"$root")
below="$literal/(host|bench|tests|demo)/"

failed=0
for preset in windows-clang native; do
    echo "== the $preset compile database, configured in $work/$preset"
    cmake --preset "$preset" -B "$work/$preset" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >"$work/$preset.log" 2>&1 ||
        { cat "$work/$preset.log"; echo "FAIL naming: the $preset preset does not configure"; exit 1; }
    files=$({ grep -E "^ *\"file\": \"$below" "$work/$preset/compile_commands.json" || true; } | sort -u | wc -l)
    if [ "$files" -eq 0 ]; then
        echo "FAIL naming: the $preset compile database has no source in host/, bench/, tests/ or demo/ to check"
        failed=1
        continue
    fi
    # run-clang-tidy prints each clang-tidy command line, and clang-tidy
    # the count of warnings it kept quiet (those of other headers), before
    # the diagnostics; the diagnostics alone are shown. No limit of its own:
    # under CTest, the test's TIMEOUT ends it, and this heading names it.
    echo "== run-clang-tidy on the $preset tree's $files sources"
    rc=0
    run-clang-tidy -p "$work/$preset" -quiet -header-filter "^$below" \
        ${CMAKE_BUILD_PARALLEL_LEVEL:+-j "$CMAKE_BUILD_PARALLEL_LEVEL"} "^$below" \
        >"$work/$preset.tidy" 2>&1 || rc=$?
    grep -vE '^([^ ]*clang-tidy[^ ]* --use-color |[0-9]+ warnings? generated\.$)' "$work/$preset.tidy" || true
    if [ "$rc" -ne 0 ]; then
        echo "FAIL naming: clang-tidy failed on the $preset tree's sources ($(kv_status_said "$rc")), as above"
        failed=1
    else
        echo "ok   names in host/, bench/, tests/ and demo/ follow .clang-tidy ($preset: $files sources)"
    fi
done
exit $failed
