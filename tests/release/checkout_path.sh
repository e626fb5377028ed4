#!/usr/bin/env bash
# Builds the plug-in and the release package from a copy of the sources in
# a folder whose path holds what a user's folder names often do (a space,
# parentheses, a "+", a "=", an apostrophe, letters outside ASCII, some of
# them outside Windows' ANSI code page too), with the scripts' temporary
# folders under such a path too; and runs there the copy's release tests,
# the test that stops the signing script midway and one test program.
# The plug-in must come out bit for bit this tree's, and the package too; a
# tool handed a path unquoted, or a file of paths that a script runs as
# code, fails it.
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
mkdir -p "$copy" "$tmp"
# The copy has no history of its own: the package is dated by this tree's.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(kv_source_epoch "$src")}
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf -

# step LIMIT WHAT COMMAND...: runs COMMAND bounded, with TMPDIR in the
# folder, its output in the log of WHAT; fails, showing the log's end, when
# COMMAND fails or is still running after LIMIT seconds.
steps=0
step() {
    local limit=$1 what=$2
    shift 2
    if ! [[ $limit =~ ^[1-9][0-9]*$ ]]; then
        echo "FAIL $what: no limit for it (\"$limit\")"
        exit 1
    fi
    steps=$((steps + 1))
    local log="$work/step-$steps.log"
    TMPDIR=$tmp kv_run_bounded "$limit" "$log" "$@"
    if [ "$KV_RC" -eq 0 ]; then
        echo "ok   $what"
        return 0
    fi
    tail -n 60 "$log"
    echo "FAIL $what: $(kv_outcome), see above"
    exit 1
}

# This tree's options, with its own source paths turned into the copy's.
options=()
for o in "$@"; do options+=("${o//"$src"/"$copy"}"); done
build=$copy/build
# A configuration takes seconds, the build of the plug-in, the demo host
# (which the signed plug-in's test loads it through) and one test program
# a minute.
step 120 "configured in $copy" cmake -S "$copy" -B "$build" "${options[@]}"
step 300 "Keyvane.FMX, the demo host and frame_tests built" \
    cmake --build "$build" -j "$(nproc)" --target Keyvane keyvane-demo frame_tests
if cmp -s "$tree/bin/Keyvane.FMX" "$build/bin/Keyvane.FMX"; then
    echo "ok   Keyvane.FMX built there is this tree's, byte for byte"
else
    echo "FAIL Keyvane.FMX built there differs from this tree's: $(cmp "$tree/bin/Keyvane.FMX" "$build/bin/Keyvane.FMX" 2>&1)"
    kv_failed=1
fi

# The package, as the release target makes it there, is the one this
# tree's build gives.
step 120 "release target" cmake --build "$build" --target release
step 120 "package of this tree" "$src/scripts/package.sh" --in "$tree" --out "$work/this.package"
name=$(cd "$work/this.package" && ls -- *.zip)
for f in "$name" "$name.sha256"; do
    if cmp -s "$work/this.package/$f" "$build/package/$f"; then
        echo "ok   $f made there is this tree's, byte for byte"
    else
        echo "FAIL $f made there differs from this tree's: $(cmp "$work/this.package/$f" "$build/package/$f" 2>&1)"
        kv_failed=1
    fi
done

# The copy's own tests of the release file, there, but for this one: its
# rebuilds (under the folder too, with TMPDIR there), its signed plug-in
# loaded in a wine prefix made there, on an X server of its own (no
# DISPLAY), as when it runs alone; and the signing script stopped midway,
# with stand-ins.
# Each step that runs ctest is bounded by the sum of its tests' TIMEOUTs
# (kv_ctest_limit), so that a test that hangs there is ended by its own.
release_tests=("$build/tests/release" -E '^checkout_path$')
step "$(kv_ctest_limit "${release_tests[@]}")" "the copy's release tests" \
    env -u DISPLAY ctest --test-dir "${release_tests[@]}" --output-on-failure --no-tests=error
# Under the TIMEOUT of scripts.signed_ended (tests/scripts/CMakeLists.txt).
step 600 "signed_ended.sh in the copy" "$copy/tests/scripts/signed_ended.sh"
# A test program there, through CTest and its wine prefix, loading the
# plug-in from beside it: on this run's display, or a virtual one; started
# in the C locale, whose ASCII character set wine cannot read the folder's
# name in (the wine runs take a UTF-8 locale there). It must have run its
# cases: a command line that runs no program at all (env handed a path
# with a "=" prints its environment) passes CTest too.
kv_use_build "$build"
frame_tests=("$build" -R '^frame_tests$')
LC_ALL=C KV_HEADLESS_USE_DISPLAY=1 step "$(kv_ctest_limit "${frame_tests[@]}")" \
    "frame_tests in the copy" kv_headless ctest --test-dir "${frame_tests[@]}" --verbose --no-tests=error
kv_check "frame_tests in the copy ran its cases, all passed" yes \
    "$(tr -d '\r' <"$work/step-$steps.log" | grep -qE '^[0-9]+: \[  PASSED  \] [1-9][0-9]* tests?\.$' &&
        ! tr -d '\r' <"$work/step-$steps.log" | grep -qE '^[0-9]+: \[  FAILED  \]' && echo yes || echo no)"
exit $kv_failed
