#!/usr/bin/env bash
# Builds the plug-in and the release package a second time, from a copy of
# the sources at another path, in another build folder, later, and fails
# unless both come out bit for bit as the first build's.
#   reproducible.sh SOURCE_DIR BUILD_DIR [cmake -D options of BUILD_DIR]
set -euo pipefail
src=${1:?usage: reproducible.sh SOURCE_DIR BUILD_DIR [-D...]}
first=${2:?usage: reproducible.sh SOURCE_DIR BUILD_DIR [-D...]}
shift 2
source "$src/scripts/lib.sh"

# Another path, of another length, so that a path that leaks into the
# output shows.
work=$(mktemp -d "${TMPDIR:-/tmp}/keyvane-second-build.XXXXXX")
trap 'rm -rf "$work"' EXIT
copy="$work/sources-elsewhere"
mkdir -p "$copy"
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -
second="$work/b"
cmake -S "$copy" -B "$second" "$@" -DKEYVANE_TESTS=OFF >/dev/null
cmake --build "$second" --target Keyvane >/dev/null

same() { # what, first file, second file
    if cmp -s "$2" "$3"; then
        echo "ok   $1: identical, sha256 $(sha256sum <"$2" | cut -d' ' -f1)"
    else
        echo "FAIL $1 differs: $(cmp "$2" "$3" 2>&1 | head -n1)"
        kv_failed=1
    fi
}
same Keyvane.FMX "$first/bin/Keyvane.FMX" "$second/bin/Keyvane.FMX"

# The package of each tree, from the same commit time.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(kv_source_epoch "$src")}
"$src/scripts/package.sh" --in "$first" --out "$work/p1" >/dev/null
"$copy/scripts/package.sh" --in "$second" --out "$work/p2" >/dev/null
name=$(basename "$(ls "$work/p1"/*.zip)")
same "$name" "$work/p1/$name" "$work/p2/$name"
exit $kv_failed
