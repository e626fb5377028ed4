#!/usr/bin/env bash
# Checks that scripts/setup.sh, which every command runs first, stops with
# one line naming the character when its checkout or $KEYVANE_BUILD lies
# in a folder whose path CMake or make cannot build in, and goes on past
# that check for every other path. Each case is a copy of setup.sh (and
# the usage error it sources) in a checkout folder of its own, run where
# no dpkg is on PATH, so that past the check it only names the packages
# and installs nothing.
#   setup_path.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
for tool in bash dirname; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done

# run FOLDER [BUILD]: setup.sh of a checkout in FOLDER (under work), with
# KEYVANE_BUILD set to BUILD when given; sets rc, out (its stdout and
# stderr) and checkout.
case_count=0
run() {
    case_count=$((case_count + 1))
    checkout="$work/$case_count/$1/keyvane"
    mkdir -p "$checkout/scripts/lib"
    cp "$KV_ROOT/scripts/setup.sh" "$checkout/scripts/"
    cp "$KV_ROOT/scripts/lib/usage.sh" "$checkout/scripts/lib/"
    rc=0
    if [ $# -ge 2 ]; then
        out=$(KEYVANE_BUILD=$2 PATH=$work/bin "$checkout/scripts/setup.sh" native 2>&1) || rc=$?
    else
        out=$(
            unset KEYVANE_BUILD
            PATH=$work/bin "$checkout/scripts/setup.sh" native 2>&1
        ) || rc=$?
    fi
}

# Folders that build: setup goes past the check (and, with no dpkg, says so).
past='setup: no dpkg here, so nothing is checked or installed; native needs'
for folder in "kv path/My Projects (2)/na+me(s)/Zoë's" "Projects [old]/[2]" \
    'a&b%c!d~e@f^g{h}i,j=k`l*m?n' "日本語 ü"; do
    run "$folder"
    kv_check "setup in \"$folder\"" "0: $past" "$rc: $(head -n 1 <<<"$out" | cut -c1-${#past})"
done

# Folders that do not, with what setup names: one line, and exit 1.
while IFS='~' read -r folder named; do
    folder=${folder//'<tab>'/$'\t'}
    run "$folder"
    kv_check "setup in \"$folder\"" \
        "1 1: setup: CMake cannot build in $checkout: its path holds $named;" \
        "$rc $(wc -l <<<"$out"): $(sed 's/; clone or move.*/;/' <<<"$out")"
done <<'CASES'
a"b~"""
a$b~"$"
a\b~"\"
a;b~";"
a#b~"#"
a<b~"<"
a>b~">"
a:b~":"
a|b~"|"
a<tab>b~a control character (a tab, a new line)
a[b~a "[" with no "]" after it
a]b~a "]" with no "[" before it
[x]]y[~a "]" with no "[" before it
CASES

# A build folder is checked too, the checkout's path being a plain one.
run plain "$work/build (1)/a;b"
kv_check "setup with KEYVANE_BUILD in \"build (1)/a;b\"" \
    "1: setup: CMake cannot build in $work/build (1)/a;b: its path holds \";\";" \
    "$rc: $(sed 's/; clone or move.*/;/' <<<"$out")"
run plain "$work/build (1)/Zoë's"
kv_check "setup with KEYVANE_BUILD in \"build (1)/Zoë's\"" "0: $past" \
    "$rc: $(head -n 1 <<<"$out" | cut -c1-${#past})"
exit $kv_failed
