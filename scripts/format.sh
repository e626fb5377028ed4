#!/usr/bin/env bash
# Formats every C++ source of the tree in the style of .clang-format.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
    cat <<'EOF'
usage: scripts/format.sh [--check]

Formats every C++ source of the tree in the style of .clang-format; with
--check it changes nothing and fails naming each file that is not
formatted.

  --check     change nothing, fail naming what is not formatted
  -h, --help  this text
  --version   the version

Exit status: 0 when done (with --check: when every source is formatted),
1 when a source is not formatted, 2 for a wrong command line.
EOF
}

check=0
case ${1:-} in
    -h | --help)
        usage
        exit 0
        ;;
    --version) kv_version ;;
    --check) check=1 ;;
    '') ;;
    -*) kv_usage_error "unknown option '$1'" ;;
    *) kv_usage_error "unexpected argument '$1'" ;;
esac
[ $# -le 1 ] || kv_usage_error "too many arguments"
cd "$KV_ROOT"
if git rev-parse --git-dir >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    mapfile -t files < <(find frame functions keypad resources host bench demo tests \
        -name '*.cpp' -o -name '*.h' | sort)
fi
if [ $check -eq 0 ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
# One run over every file: clang-format names each unformatted one in its
# own warnings ("FILE:LINE:COL: error: code should be clang-formatted").
log=$(mktemp "${TMPDIR:-/tmp}/keyvane-format.XXXXXX")
rc=0
clang-format --dry-run --Werror "${files[@]}" >/dev/null 2>"$log" || rc=$?
mapfile -t unformatted < <(sed -nE 's/^(.*):[0-9]+:[0-9]+: error: code should be clang-formatted.*/\1/p' \
    "$log" | uniq)
if [ ${#unformatted[@]} -gt 0 ]; then
    rm -f "$log"
    echo "not formatted (scripts/format.sh mends them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
if [ $rc -ne 0 ]; then
    echo "format.sh: clang-format failed (exit $rc); its output is in $log" >&2
    exit 1
fi
rm -f "$log"
echo "ok   ${#files[@]} sources formatted"
