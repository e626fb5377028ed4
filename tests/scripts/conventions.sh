#!/usr/bin/env bash
# Checks that every script a user runs answers the command line as every
# command-line program does, in a copy of the sources with no build
# folder: --help prints its usage on stdout and nothing on stderr, exit 0;
# an unknown option is named on stderr, with where the usage is, exit 2,
# before anything is installed, configured or built; demo.sh --version
# prints the project's version.
#   conventions.sh VERSION     (the CMake project's, e.g. 1.0.3.0)
set -euo pipefail
version=${1:?usage: conventions.sh VERSION}
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/My Tills (2)/keyvane"
kv_copy_sources "$copy"

# The scripts a user runs; headless.sh and wine-run.sh are the others'
# helpers, run by them and by CTest.
for name in demo test package setup bench fuzz soak format naming; do
    script=$copy/scripts/$name.sh
    rc=0
    "$script" --help >"$work/out" 2>"$work/err" </dev/null || rc=$?
    kv_check "$name.sh --help: exit, first line, stderr" "0 usage: scripts/$name.sh 0" \
        "$rc $(head -n 1 "$work/out" | cut -d' ' -f1-2) $(wc -c <"$work/err")"
    rc=0
    "$script" --bogus >"$work/out" 2>"$work/err" </dev/null || rc=$?
    kv_check "$name.sh --bogus: exit, stdout, stderr" \
        "2 0 $name.sh: unknown option '--bogus'|Try '$name.sh --help'.|" \
        "$rc $(wc -c <"$work/out") $(tr '\n' '|' <"$work/err")"
    kv_check "$name.sh --bogus: no build folder made" no "$([ -e "$copy/build" ] && echo yes || echo no)"
done
rc=0
"$copy/scripts/demo.sh" --version >"$work/out" 2>"$work/err" </dev/null || rc=$?
kv_check "demo.sh --version" "0 demo.sh (Keyvane) $version" "$rc $(cat "$work/out" "$work/err")"
exit $kv_failed
