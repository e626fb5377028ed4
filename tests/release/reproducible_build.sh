#!/usr/bin/env bash
# Builds the plug-in and the release package twice more, each from its own
# copy of the sources in its own folder, in what differs between two
# machines: the path, the time zone, the locale, the umask (the copy is
# unpacked under it too, as a clone would be) and the clock (the second
# build begins in a later second than the first ended). Each copy lies in
# a folder named as users name theirs (spaces, parentheses, an apostrophe,
# letters outside ASCII and outside Windows' ANSI code page). Fails unless
# both builds, and this tree's own, come out bit for bit the same. Each
# step is announced and has no limit of its own: CTest's TIMEOUT ends a
# step that hangs.
#   reproducible_build.sh SOURCE_DIR BUILD_DIR [cmake -D options of BUILD_DIR]
set -euo pipefail
src=${1:?usage: reproducible_build.sh SOURCE_DIR BUILD_DIR [-D...]}
first=${2:?usage: reproducible_build.sh SOURCE_DIR BUILD_DIR [-D...]}
shift 2
source "$src/scripts/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/keyvane-rebuild.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The package of each tree is dated by the same commit (the copies have no
# history of their own).
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(kv_source_epoch "$src")}
# Their README.txt names this tree's commit, as the tree's own does.
commit=$(git -C "$src" rev-parse HEAD 2>/dev/null) && export KEYVANE_SOURCE_COMMIT=$commit

# The two machines. The time zones are POSIX rules, which need no time
# zone data, 13:45 apart; the locales are glibc's own two.
conditions_a=(TZ=UTC0 LC_ALL=C)
umask_a=022
conditions_b=(TZ=KVT-13:45 LC_ALL=C.UTF-8)
umask_b=077
kv_check "time zones differ" "+0000 +1345" \
    "$(env "${conditions_a[@]}" date +%z) $(env "${conditions_b[@]}" date +%z)"
kv_check "locales differ" "ANSI_X3.4-1968 UTF-8" \
    "$(env "${conditions_a[@]}" locale charmap 2>&1) $(env "${conditions_b[@]}" locale charmap 2>&1)"

# rebuild NAME COPY_DIR UMASK ENV...: copies the sources to COPY_DIR and
# builds the plug-in and the package there (build in COPY_DIR.build,
# package in COPY_DIR.package), under UMASK and ENV.
rebuild() {
    local name=$1 copy=$2 mask=$3
    shift 3
    # This tree's options, with its own source paths turned into the copy's.
    local options=() o
    for o in "${cmake_options[@]}"; do options+=("${o//"$src"/"$copy"}"); done
    (
        umask "$mask"
        kv_copy_sources "$copy" --no-same-permissions
        export "$@"
        kv_step 0 "build $name: configured" "$work/$name.log" \
            cmake -S "$copy" -B "$copy.build" "${options[@]}" -DKEYVANE_TESTS=OFF &&
            kv_step 0 "build $name: Keyvane.FMX" "$work/$name.log" \
                cmake --build "$copy.build" --target Keyvane &&
            kv_step 0 "build $name: package" "$work/$name.log" \
                "$copy/scripts/package.sh" --in "$copy.build" --out "$copy.package"
    ) || exit 1
}
cmake_options=("$@")
# Paths of different lengths, so that a path that leaks into the output shows.
a="$work/My Projects (2)/Zoë's 日本語/keyvane"
b="$work/sources on (another) machine/keyvane"
rebuild a "$a" "$umask_a" "${conditions_a[@]}"
# A build takes about a second: the second one begins once the clock has
# passed the second in which the first one ended, so that a time that
# leaks into the output differs.
ended=$(date +%s)
while [ "$(date +%s)" -le "$ended" ]; do sleep 0.1; done
rebuild b "$b" "$umask_b" "${conditions_b[@]}"
kv_check "umask of the second copy's files" "-rw-------" \
    "$(stat -c %A "$b/packaging/README.txt.in")"

same() { # what, first file, second file
    if cmp -s "$2" "$3"; then
        echo "ok   $1: identical, sha256 $(sha256sum <"$2" | cut -d' ' -f1)"
    else
        echo "FAIL $1 differs: $(cmp "$2" "$3" 2>&1 | head -n1)"
        kv_failed=1
    fi
}
same "Keyvane.FMX, first and second build" "$a.build/bin/Keyvane.FMX" "$b.build/bin/Keyvane.FMX"
same "Keyvane.FMX, this tree and the first build" "$first/bin/Keyvane.FMX" "$a.build/bin/Keyvane.FMX"

# This tree's package too, as it is made here.
kv_step 0 "package of $first" "$work/this.log" \
    "$src/scripts/package.sh" --in "$first" --out "$work/this.package" || exit 1
name=$(cd "$a.package" && ls -- *.zip)
same "$name, first and second build" "$a.package/$name" "$b.package/$name"
same "$name, this tree and the first build" "$work/this.package/$name" "$a.package/$name"
exit $kv_failed
