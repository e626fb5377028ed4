#!/usr/bin/env bash
# Checks that scripts/package.sh reads a build's release.env as data: a
# stand-in build whose folder holds what a shell would run or split (a
# "$(...)", a "`...`", quotes, ";", "\", "*") is packaged from the paths
# as written, running none of them; a release.env of another form, or one
# that lacks a name, the folder or the files, is refused in one line, and
# so is a commit date that a zip cannot hold.
#   package_list.sh PLUGIN
set -euo pipefail
plugin=${1:?usage: package_list.sh PLUGIN}
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="$work/build \$(touch ran-dollar) \`touch ran-backquote\` \"q\" 'a'; b\\c *"
mkdir -p "$build/bin" "$work/cwd"
cp "$plugin" "$build/bin/Keyvane.FMX"
cp "$KV_ROOT/LICENSE" "$build/"
cp "$KV_ROOT/packaging/README.txt.in" "$build/README.txt"
# list [LINE...]: writes release.env of the stand-in build, its lines as given.
list() { printf '%s\n' "$@" >"$build/release.env"; }
name=KV_PACKAGE_NAME=Keyvane-test-win32
signed=KV_PACKAGE_SIGNED_NAME=Keyvane-test-win32-signed
dir="KV_PACKAGE_DIR=$build/package"
files=("KV_PACKAGE_FILE=Keyvane.FMX=$build/bin/Keyvane.FMX" "KV_PACKAGE_FILE=LICENSE=$build/LICENSE"
    "KV_PACKAGE_FILE=README.txt=$build/README.txt")

# pack: package.sh on the stand-in build, from a folder of its own (where
# a command that a path would run leaves its file); sets rc and out.
pack() {
    rc=0
    out=$(cd "$work/cwd" && "$KV_ROOT/scripts/package.sh" --in "$build" 2>&1) || rc=$?
}

list "$name" "$signed" "$dir" "${files[@]}"
pack
kv_check "package.sh exit code" 0 "$rc"
kv_check "package made in the folder release.env names" "yes" \
    "$([ -f "$build/package/Keyvane-test-win32.zip" ] && echo yes || echo no)"
kv_check "files checked against the package" 3 "$(grep -c '^ok   .* in the package is ' <<<"$out" || true)"
kv_check "commands in the paths that ran" "" "$(cd "$work/cwd" && ls)"

# A date a zip cannot hold (what a copy without its history would give) is
# refused, and no package is made.
rm -rf "$build/package"
out=$(cd "$work/cwd" && SOURCE_DATE_EPOCH=0 "$KV_ROOT/scripts/package.sh" --in "$build" 2>&1) && rc=0 || rc=$?
kv_check "SOURCE_DATE_EPOCH=0: exit code, package made, refusal" \
    "1 no package.sh: no commit's date for the entries (a copy without its history?): set SOURCE_DATE_EPOCH to the commit's time, git log -1 --format=%ct" \
    "$rc $([ -e "$build/package" ] && echo made || echo no) $out"

# Lists that are not of this form: each refused, naming the file, in one line.
while IFS='~' read -r what refusal; do
    case $what in
        sourced) list "$name" "$signed" "$dir" 'KV_PACKAGE_FILES=(' "  Keyvane.FMX=$build/bin/Keyvane.FMX" ')' ;;
        no-name) list "$signed" "$dir" "${files[@]}" ;;
        no-signed-name) list "$name" "$dir" "${files[@]}" ;;
        no-folder) list "$name" "$signed" "${files[@]}" ;;
        no-files) list "$name" "$signed" "$dir" ;;
        file-without-path) list "$name" "$signed" "$dir" "KV_PACKAGE_FILE=Keyvane.FMX=" ;;
    esac
    rm -rf "$build/package"
    pack
    kv_check "release.env $what: exit code, lines, refusal" "1 1 $build/release.env: $refusal" \
        "$rc $(wc -l <<<"$out") $out"
done <<'CASES'
sourced~not a line of a package list: KV_PACKAGE_FILES=( (configure this build again)
no-name~no package name, signed package name, folder or files in it (configure this build again)
no-signed-name~no package name, signed package name, folder or files in it (configure this build again)
no-folder~no package name, signed package name, folder or files in it (configure this build again)
no-files~no package name, signed package name, folder or files in it (configure this build again)
file-without-path~not a line of a package list: KV_PACKAGE_FILE=Keyvane.FMX= (configure this build again)
CASES
exit $kv_failed
