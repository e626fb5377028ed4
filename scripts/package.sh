#!/usr/bin/env bash
# Builds the release package, Keyvane-<version>-win32.zip with its SHA-256
# file beside it, and checks it: the three files at its top level, the
# plug-in in it byte for byte the one built, the checksum right.
#   scripts/package.sh             set up, build the windows preset, package
#   scripts/package.sh --in DIR    package an existing Windows build tree
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" = "--in" ]; then
    build=${2:?usage: package.sh [--in BUILD_DIR]}
else
    scripts/setup.sh
    cmake --preset windows >/dev/null
    cmake --build --preset windows -j "$(nproc)" --target Keyvane
    build=build/windows
fi

# The package's name and place come from the build's own CPack settings.
config="$build/CPackConfig.cmake"
[ -f "$config" ] || { echo "no CPack configuration in $build"; exit 1; }
setting() { sed -nE "s/^set\\($1 \"(.*)\"\\)$/\\1/p" "$config"; }
name=$(setting CPACK_PACKAGE_FILE_NAME)
outdir=$(setting CPACK_PACKAGE_DIRECTORY)
zip="$outdir/$name.zip"
rm -f "$zip" "$zip.sha256"
(cd "$build" && cpack --config CPackConfig.cmake >/dev/null)

fail=0
check() { # what, expected, seen
    if [ "$2" = "$3" ]; then
        echo "ok   $1: $3"
    else
        echo "FAIL $1: expected \"$2\", got \"$3\""
        fail=1
    fi
}
[ -f "$zip" ] || { echo "FAIL no package at $zip"; exit 1; }
unpacked=$(mktemp -d)
trap 'rm -rf "$unpacked"' EXIT
(cd "$unpacked" && cmake -E tar xf "$zip")
check "files in the package" "Keyvane.FMX LICENSE README.txt" \
    "$(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')"
check "Keyvane.FMX in the package is the one built" \
    "$(sha256sum <"$build/bin/Keyvane.FMX" | cut -d' ' -f1)" \
    "$(sha256sum <"$unpacked/Keyvane.FMX" | cut -d' ' -f1)"
for doc in LICENSE:LICENSE README.txt:packaging/README.txt; do
    check "${doc%%:*} in the package is ${doc#*:}" \
        "$(sha256sum <"${doc#*:}" | cut -d' ' -f1)" "$(sha256sum <"$unpacked/${doc%%:*}" | cut -d' ' -f1)"
done
check "checksum file" "$(sha256sum <"$zip" | cut -d' ' -f1)  $name.zip" "$(cat "$zip.sha256" 2>/dev/null)"
if [ $fail -eq 0 ]; then
    echo "Package: $zip"
    echo "Checksum: $zip.sha256"
fi
exit $fail
