#!/usr/bin/env bash
# Builds the plug-in and the release package from a copy of the sources in
# a folder whose path holds what a user's folder names often do (a space,
# parentheses, a "+", a "=", an apostrophe, letters outside ASCII, some of
# them outside Windows' ANSI code page too), with the scripts' temporary
# folders under such a path too; and runs there the copy's signing test
# and one test program. The plug-in must come out bit for bit this tree's,
# and the package too; a tool handed a path unquoted, or a file of paths
# that a script runs as code, fails it. Each step is announced and has no
# limit of its own (the configuration takes 3 s, the build 20 s on 15
# cores, every other step a few seconds): CTest's TIMEOUT ends a step that
# hangs, and the wine prefix's preparation bounds its own steps.
#   checkout_path.sh SOURCE_DIR BUILD_DIR [cmake -D options of BUILD_DIR]
set -euo pipefail
src=${1:?usage: checkout_path.sh SOURCE_DIR BUILD_DIR [-D...]}
tree=${2:?usage: checkout_path.sh SOURCE_DIR BUILD_DIR [-D...]}
shift 2
source "$src/scripts/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/keyvane-path.XXXXXX")
trap 'rm -rf "$work"' EXIT
folder="$work/kv path/My Projects (2)/na+me=(s)/Zoë's 日本語"
copy=$folder/keyvane
# The scripts' temporary folders: a "`" too, which a shell runs as a command
# wherever a script writes a path into code it runs later.
tmp="$folder/tmp \`x\`"
mkdir -p "$tmp"
# The copy has no history of its own: the package is dated by this tree's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(kv_source_epoch "$src")}
# Their README.txt names this tree's commit, as the tree's own does.
commit=$(git -C "$src" rev-parse HEAD 2>/dev/null) && export KEYVANE_SOURCE_COMMIT=$commit
kv_copy_sources "$copy"

# Every step from here on: its temporary files in the folder, its output
# in a log of its own, the script's end where it fails (kv_step names it
# and shows the log's end; the log is kept where CTest's TIMEOUT ends the
# script).
export TMPDIR=$tmp

# This tree's options, with its own source paths turned into the copy's.
options=()
for o in "$@"; do options+=("${o//"$src"/"$copy"}"); done
build=$copy/build
kv_step 0 "configured in $copy" "$work/configure.log" \
    cmake -S "$copy" -B "$build" "${options[@]}" || exit 1
kv_step 0 "Keyvane.FMX, the demo host and frame_tests built" \
    "$work/build.log" cmake --build "$build" --target Keyvane keyvane-demo frame_tests ||
    exit 1
if cmp -s "$tree/bin/Keyvane.FMX" "$build/bin/Keyvane.FMX"; then
    echo "ok   Keyvane.FMX built there is this tree's, byte for byte"
else
    echo "FAIL Keyvane.FMX built there differs from this tree's: $(cmp "$tree/bin/Keyvane.FMX" "$build/bin/Keyvane.FMX" 2>&1)"
    kv_failed=1
fi

# The package, as the release target makes it there, is the one this
# tree's build gives.
kv_step 0 "release target" "$work/release.log" \
    cmake --build "$build" --target release || exit 1
kv_step 0 "package of this tree" "$work/package.log" \
    "$src/scripts/package.sh" --in "$tree" --out "$work/this.package" || exit 1
name=$(cd "$work/this.package" && ls -- *.zip)
for f in "$name" "$name.sha256"; do
    if cmp -s "$work/this.package/$f" "$build/package/$f"; then
        echo "ok   $f made there is this tree's, byte for byte"
    else
        echo "FAIL $f made there differs from this tree's: $(cmp "$work/this.package/$f" "$build/package/$f" 2>&1)"
        kv_failed=1
    fi
done

# The copy's wine prefix, made there.
kv_use_build "$build"
WINEPREFIX=$KV_WINEPREFIX kv_step 0 "the copy's wine prefix made ready" \
    "$work/prepare.log" "$copy/scripts/wine-run.sh" --prepare || exit 1
# The copy's signing test, there: its plug-in signed by the copy's
# package.sh and loaded in the copy's prefix, on an X server of its own (no
# DISPLAY), as when it runs alone.
version=$(sed -nE 's/^KV_PACKAGE_NAME=Keyvane-(.*)-win32$/\1/p' "$build/release.env")
kv_step 0 "signed_plugin_loads.sh in the copy" "$work/signed.log" \
    cmake -E env --unset=DISPLAY -- "$copy/tests/release/signed_plugin_loads.sh" "$build" "$version" ||
    exit 1
echo "ok   signed_plugin_loads.sh in the copy"
# A test program there, loading the plug-in from beside it: on this run's
# display, or a virtual one; started in the C locale, whose ASCII character
# set wine cannot read the folder's name in (the wine runs take a UTF-8
# locale there). It must have run its cases, as its report (written in
# this script's own folder, named from there) counts them.
(cd "$work" && LC_ALL=C KV_HEADLESS_USE_DISPLAY=1 WINEPREFIX=$KV_WINEPREFIX GTEST_OUTPUT=xml:frame_tests.xml \
    kv_step 0 "frame_tests in the copy" "$work/frame_tests.log" \
    "$KV_HEADLESS" "$copy/scripts/wine-run.sh" "$build/bin/frame_tests.exe") || exit 1
read -r passed failed _ < <("$src/scripts/lib/junit_counts.py" "$work/frame_tests.xml" || echo 0 1 0)
kv_check "frame_tests in the copy: its cases, passed and failed" "yes 0" \
    "$([ "$passed" -gt 0 ] && echo yes || echo no) $failed"
exit $kv_failed
