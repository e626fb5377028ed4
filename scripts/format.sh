#!/usr/bin/env bash
# Formats every C++ source of the tree in the style of .clang-format, or,
# with --check, changes nothing and fails naming each file that is not
# formatted.
#   scripts/format.sh [--check]
set -euo pipefail
source "$(dirname "$0")/lib.sh"
check=0
case ${1:-} in
    -h | --help)
        cat <<'EOF'
usage: scripts/format.sh [--check]

Formats every C++ source of the tree in the style of .clang-format; with
--check it changes nothing and fails naming each file that is not
formatted.

  --check     change nothing, fail naming what is not formatted
  -h, --help  this text

Exit status: 0 when done (with --check: when every source is formatted),
1 when a source is not formatted, 2 for a wrong command line.
EOF
        exit 0
        ;;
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
unformatted=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "not formatted (scripts/format.sh mends them):"
    printf '  %s\n' "${unformatted[@]}"
    exit 1
fi
echo "ok   ${#files[@]} sources formatted"
