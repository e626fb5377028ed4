#!/usr/bin/env bash
# Checks that every script a user runs answers --help, --version and an
# unknown option as command-line programs do, in a copy of the sources
# with no build folder.
#   conventions.sh VERSION_TEXT     (Kvan_Version's answer, e.g. 1.03)
set -euo pipefail
version=${1:?usage: conventions.sh VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
copy="$work/My Tills (2)/keyvane"
kv_copy_sources "$copy"

# The scripts a user runs, and headless.sh and wine-run.sh, the others'
# helpers that sit beside them.
for name in demo test package setup bench fuzz soak format naming headless wine-run; do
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
    # --version on stdout alone, the version as the plug-in answers it.
    rc=0
    "$script" --version >"$work/out" 2>"$work/err" </dev/null || rc=$?
    kv_check "$name.sh --version: exit, stdout, stderr" "0 $name.sh (Keyvane) $version|" \
        "$rc $(tr '\n' '|' <"$work/out")$(cat "$work/err")"
    kv_check "$name.sh --bogus, --version: no build folder made" no \
        "$([ -e "$copy/build" ] && echo yes || echo no)"
done
exit $kv_failed
