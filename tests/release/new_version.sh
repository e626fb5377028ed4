#!/usr/bin/env bash
# Builds the plug-in and the release package from a copy of the sources
# whose one change is the next version in project(Keyvane VERSION ...)
# that the plug-in can hold (minor and patch are one digit each: after
# x.y.9 comes x.(y+1).0, after x.9.9 (x+1).0.0): the copy's package must pass package_readme.sh with the version
# that the copy's build gives, and its README.txt must never name this
# tree's version. A version written by hand in what makes the package
# fails here, before a release would ship it. Each step is announced and
# has no limit of its own: CTest's TIMEOUT ends a step that hangs.
#   new_version.sh SOURCE_DIR VERSION_TEXT [cmake -D options of a Windows tree]
set -euo pipefail
src=${1:?usage: new_version.sh SOURCE_DIR VERSION_TEXT [-D...]}
old=${2:?usage: new_version.sh SOURCE_DIR VERSION_TEXT [-D...]}
shift 2
source "$src/scripts/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/keyvane-version.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The copy has no history of its own: its package is dated by this tree's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(kv_source_epoch "$src")}
copy=$work/keyvane
kv_copy_sources "$copy"

# The project line's version, one step up.
project='^project\(Keyvane VERSION ([0-9]+)\.([0-9]+)\.([0-9]+)'
read -r major minor patch < <(sed -nE "s/$project.*/\\1 \\2 \\3/p" "$copy/CMakeLists.txt") || true
if [ -z "${patch:-}" ]; then
    echo "FAIL no line project(Keyvane VERSION N.N.N...) in $src/CMakeLists.txt"
    exit 1
fi
if [ "$patch" -lt 9 ]; then
    next=$major.$minor.$((patch + 1))
elif [ "$minor" -lt 9 ]; then
    next=$major.$((minor + 1)).0
else
    next=$((major + 1)).0.0
fi
sed -i -E "s/$project/project(Keyvane VERSION $next/" "$copy/CMakeLists.txt"
kv_check "the copy's one change, its project line" \
    "project(Keyvane VERSION $next" \
    "$(diff -r "$src" "$copy" --exclude=build --exclude=.git | sed -nE 's/^> (project\(Keyvane VERSION [0-9]+\.[0-9]+\.[0-9]+).*/\1/p')"
kv_check "lines that differ between this tree and the copy" 2 \
    "$({ diff -r "$src" "$copy" --exclude=build --exclude=.git || true; } | grep -c '^[<>]')"

# This tree's options, with its own source paths turned into the copy's.
options=()
for o in "$@"; do options+=("${o//"$src"/"$copy"}"); done
kv_step 0 "the copy configured" "$work/build.log" \
    cmake -S "$copy" -B "$copy/build" "${options[@]}" -DKEYVANE_TESTS=OFF || exit 1
kv_step 0 "the copy's Keyvane.FMX" "$work/build.log" \
    cmake --build "$copy/build" --target Keyvane || exit 1
new=$(sed -nE 's/^#define KV_VERSION_TEXT "(.*)"$/\1/p' "$copy/build/generated/version.h")
kv_check "the copy's version differs from this tree's ($old)" yes \
    "$([ -n "$new" ] && [ "$new" != "$old" ] && echo yes || echo "no: \"$new\"")"

# The copy's own check of its package, with the version its build gives.
kv_step 0 "package_readme.sh on the copy's package" - \
    "$copy/tests/release/package_readme.sh" "$copy/build" "$new" || kv_failed=1
# The copy's package as its release target makes it, its README.txt read
# once more for this tree's version.
kv_step 0 "the copy's package" "$work/package.log" \
    "$copy/scripts/package.sh" --in "$copy/build" --out "$work/package" || exit 1
kv_check "the copy's package" "Keyvane-$new-win32.zip" "$(cd "$work/package" && ls -- *.zip)"
unzip -q "$work/package/Keyvane-$new-win32.zip" README.txt -d "$work" 2>/dev/null || : >"$work/README.txt"
kv_check "lines of its README.txt naming $new, and $old" "yes 0" \
    "$([ "$({ grep -cF "$new" "$work/README.txt" || true; })" -gt 0 ] && echo yes || echo no) $(
        grep -cF "$old" "$work/README.txt" || true)"
exit $kv_failed
