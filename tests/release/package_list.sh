#!/usr/bin/env bash
# Checks that scripts/package.sh reads a build's release.env as data: a
# stand-in build whose folder holds what a shell would run or split (a
# "$(...)", a "`...`", quotes, ";", "\", "*") is packaged from the paths
# as written, running none of them; a release.env of another form, or one
# that lacks a name, the folder or the files, is refused in one line, and
# so is a commit date that a zip cannot hold. The zip holds those files,
# and the plug-in's checksum file checks the one built. Its command line:
# --help and --version answer on stdout, and a wrong command line is named
# on stderr, exit 2, before anything is set up or built.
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
# The zip holds the files at the paths as written, and the plug-in's
# checksum file checks the one there.
mkdir "$work/unpacked"
unzip -q "$build/package/Keyvane-test-win32.zip" -d "$work/unpacked"
for n in Keyvane.FMX LICENSE README.txt; do
    f=$(printf '%s\n' "${files[@]}" | sed -n "s/^KV_PACKAGE_FILE=$n=//p")
    kv_check "$n in the package is $f" "identical" \
        "$(cmp -s "$f" "$work/unpacked/$n" && echo identical || cmp "$f" "$work/unpacked/$n" 2>&1 | head -n 1)"
done
kv_check "sha256sum -c Keyvane-test-win32.FMX.sha256 beside the stand-in's Keyvane.FMX" "Keyvane.FMX: OK" \
    "$(cd "$build/bin" && sha256sum -c "$build/package/Keyvane-test-win32.FMX.sha256" 2>&1)"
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
    kv_check "release.env $what: exit code, lines, refusal" "1 1 package.sh: $build/release.env: $refusal" \
        "$rc $(wc -l <<<"$out") $out"
done <<'CASES'
sourced~not a line of a package list: KV_PACKAGE_FILES=( (configure this build again)
no-name~no package name, signed package name, folder or files in it (configure this build again)
no-signed-name~no package name, signed package name, folder or files in it (configure this build again)
no-folder~no package name, signed package name, folder or files in it (configure this build again)
no-files~no package name, signed package name, folder or files in it (configure this build again)
file-without-path~not a line of a package list: KV_PACKAGE_FILE=Keyvane.FMX= (configure this build again)
CASES

# Command lines of package.sh's own (--help and an unknown option alone
# are every user script's: scripts.conventions): the exit code, the first
# line on stdout and on stderr, and the lines on stderr. KEYVANE_BUILD is
# a folder that a set-up or a build would make, which must stay absent;
# each is bounded (0.1 s here; a build that a wrong command line started
# would take minutes).
while IFS='~' read -r what expected; do
    read -ra options <<<"$what"
    rc=0
    KEYVANE_BUILD="$work/built" "$KV_ROOT/scripts/package.sh" "${options[@]}" \
        >"$work/stdout" 2>"$work/stderr" </dev/null || rc=$?
    kv_check "package.sh $what: exit code, stdout's first line, stderr's first line and lines" "$expected" \
        "$rc $(head -n 1 "$work/stdout")~$(head -n 1 "$work/stderr")~$(wc -l <"$work/stderr")"
    kv_check "package.sh $what: the build folder" "absent" "$([ -e "$work/built" ] && echo made || echo absent)"
done <<'CASES'
--out x stray~2 ~package.sh: unexpected argument 'stray'~2
--in~2 ~package.sh: option '--in' needs a build folder~2
--out~2 ~package.sh: option '--out' needs a folder~2
--sign cert.pem~2 ~package.sh: option '--sign' needs a certificate and a key, CERT KEY~2
--timestamp~2 ~package.sh: option '--timestamp' needs a time-stamp server's URL~2
--timestamp http://127.0.0.1:9/~2 ~package.sh: option '--timestamp' needs '--sign CERT KEY'~2
--ca~2 ~package.sh: option '--ca' needs a root certificate~2
--ca root.pem~2 ~package.sh: option '--ca' needs '--sign CERT KEY'~2
CASES
rc=0
KEYVANE_BUILD="$work/built" "$KV_ROOT/scripts/package.sh" --version >"$work/stdout" 2>"$work/stderr" || rc=$?
kv_check "package.sh --version: exit code, its name and project first, stderr's lines" "0 package.sh (Keyvane) 0" \
    "$rc $(cut -d' ' -f1-2 <"$work/stdout") $(wc -l <"$work/stderr")"
kv_check "package.sh --help: the exit statuses listed" "0 1 2" \
    "$("$KV_ROOT/scripts/package.sh" --help | sed -nE '/^Exit status:/,$ s/^  ([0-9]) .*/\1/p' | tr '\n' ' ' | sed 's/ $//')"
exit $kv_failed
