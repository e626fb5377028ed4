#!/usr/bin/env bash
# Checks the README.txt of the release package as a Windows deployer opens
# it: every line ends in CR LF (the Notepad of a Windows older than 10
# 1809 shows bare LFs as one line), the lines are the template's with no
# placeholder left, the only version in it is the build's, and it says
# what a deployer needs to know: which edition of the host loads the
# plug-in and where that host lives, the keypad's size (in dialog units as
# the dialog template has them, in pixels as measured), where it opens, a
# position that keeps it on a till's screen, the empty title, the
# caption's bytes, the decimal point, what the display shows, the answer
# of a keypad that cannot open, a window on top that covers it, each
# till's check by the plug-in's checksum file that package.sh puts beside
# the zip, how to verify a signature of a private certificate authority,
# the commit it was built from (HEAD where this tree has history, else
# KEYVANE_SOURCE_COMMIT, else that the commit is not known), the compiler
# (as the macros of the one the tree compiles with give it) and the linker
# (the version that the plug-in's header records) that built it, and that
# it was tested under Wine. The package's LICENSE is the tree's, in CR LF.
#   package_readme.sh BUILD_DIR VERSION_TEXT
set -euo pipefail
build=${1:?usage: package_readme.sh BUILD_DIR VERSION_TEXT}
version=${2:?usage: package_readme.sh BUILD_DIR VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A second or so.
kv_step 0 "package of $build" "$work/package.log" \
    "$KV_ROOT/scripts/package.sh" --in "$build" --out "$work/package" || exit 1
zip=$work/package/Keyvane-$version-win32.zip
kv_check "package named by the build's version" "Keyvane-$version-win32.zip" "$(cd "$work/package" && ls -- *.zip)"
[ -f "$zip" ] || exit 1
unzip -q "$zip" README.txt LICENSE -d "$work"
readme=$work/README.txt
template=$KV_ROOT/packaging/README.txt.in

# endings FILE: its lines, those of them that end in CR LF, its CRs in all
# and whether its last line ends in CR LF: "N N N yes" for a file that is
# all CR LF.
endings() {
    local lines crlf crs last=no
    lines=$(wc -l <"$1")
    crlf=$({ grep -c $'\r$' "$1" || true; })
    crs=$(tr -cd '\r' <"$1" | wc -c)
    [ "$(tail -c 2 "$1" | od -An -tx1 | tr -d ' ')" = 0d0a ] && last=yes
    echo "$lines $crlf $crs $last"
}
# The measure must see bare LFs where they are: the template's.
template_lines=$(wc -l <"$template")
kv_check "the template's endings (lines, CR LF, CRs, last CR LF): it keeps LF" "$template_lines 0 0 no" \
    "$(endings "$template")"
kv_check "README.txt's endings (lines, CR LF, CRs, last CR LF): the template's lines, all CR LF" \
    "$template_lines $template_lines $template_lines yes" "$(endings "$readme")"
kv_check "LICENSE's endings (lines, CR LF, CRs, last CR LF): the tree's lines, all CR LF" \
    "$(wc -l <"$KV_ROOT/LICENSE") $(wc -l <"$KV_ROOT/LICENSE") $(wc -l <"$KV_ROOT/LICENSE") yes" \
    "$(endings "$work/LICENSE")"
kv_check "LICENSE's text, its CRs taken out: the tree's" identical \
    "$(tr -d '\r' <"$work/LICENSE" | cmp -s - "$KV_ROOT/LICENSE" && echo identical || echo differs)"
kv_check "placeholders left in README.txt" "" "$(grep -oE '@[A-Za-z_]+@' "$readme" | sort -u | tr '\n' ' ')"
# A version reads N.NN (the code's answer): any other in the text, but on
# the toolchain's lines that the build fills in, is one written by hand.
kv_check "versions in README.txt" "$version" \
    "$(grep -vE '^    (compiler|linker): ' "$readme" | grep -oE '(^|[^0-9.])[0-9]+\.[0-9]{2}([^0-9]|$)' |
        grep -oE '[0-9]+\.[0-9]{2}' | sort -u | tr '\n' ' ' | sed 's/ $//')"

# The toolchain: the compiler as its own macros name it, with the file
# that the build ran, and the linker whose version the plug-in's header
# records (GNU ld its binutils version, lld its LLVM version), by the name
# of the clang tree's linker (lld) or the MinGW tree's (GNU ld).
# The compiler that CMake found for the tree, as it recorded it.
compiler=$(sed -nE 's/^set\(CMAKE_CXX_COMPILER "(.*)"\)$/\1/p' "$build"/CMakeFiles/[0-9]*/CMakeCXXCompiler.cmake | head -n 1)
kv_check "the tree's C++ compiler, as CMake recorded it, runs" yes "$([ -x "$compiler" ] && echo yes || echo "no: '$compiler'")"
macros=$("$compiler" -dM -E -x c++ - </dev/null)
macro() { sed -nE "s/^#define $1 (.*)/\1/p" <<<"$macros"; }
if [ -n "$(macro __clang__)" ]; then
    made_by="Clang $(macro __clang_major__).$(macro __clang_minor__).$(macro __clang_patchlevel__)" linker_name=LLD
else
    made_by="GNU $(macro __GNUC__).$(macro __GNUC_MINOR__).$(macro __GNUC_PATCHLEVEL__)" linker_name="GNU ld"
fi
kv_check "README.txt's compiler line" "    compiler: $made_by (${compiler##*/})" \
    "$(tr -d '\r' <"$readme" | grep -E '^    compiler: ' || echo "(no compiler line)")"
header=$(i686-w64-mingw32-objdump -p "$build/bin/Keyvane.FMX")
linked=$(sed -nE 's/^MajorLinkerVersion\s+([0-9]+)$/\1/p' <<<"$header").$(sed -nE 's/^MinorLinkerVersion\s+([0-9]+)$/\1/p' <<<"$header")
linker_line=$(tr -d '\r' <"$readme" | grep -E '^    linker: ' || echo "(no linker line)")
kv_check "README.txt's linker line names $linker_name and the version $linked in the plug-in's header" yes \
    "$([[ $linker_line == *"$linker_name "* && $linker_line =~ [^0-9.]${linked//./\\.}([^0-9]|$) ]] && echo yes ||
        echo "no: $linker_line")"

# What it says, as one line of text, whatever its wrapping.
text=$(tr -d '\r' <"$readme" | tr '\n' ' ' | tr -s ' ')
# The dialog template's size, from the resource script.
size=$(sed -nE 's/^IDD_NUMPAD +DIALOG +[0-9]+, *[0-9]+, *([0-9]+), *([0-9]+).*/\1 by \2/p' "$KV_ROOT/resources/Res.rc")
kv_check "the keypad's dialog template in resources/Res.rc has a size" yes "$([ -n "$size" ] && echo yes || echo no)"
while IFS='~' read -r what says; do
    says=${says//"{version}"/$version}
    says=${says//"{size}"/$size}
    kv_check "README.txt names $what" yes "$([[ $text == *"$says"* ]] && echo yes || echo "no: \"$says\"")"
done <<'SAYS'
its version in its title~Keyvane {version} - an on-screen numeric keypad
the version Kvan_Version answers~Answers the plug-in's version, "{version}".
the edition of the host that loads it~only a 32-bit edition of FileMaker Pro can load it
that the 64-bit host cannot~A 64-bit edition of FileMaker Pro cannot load it
the host's folder on 32-bit Windows~C:\Program Files\FileMaker\FileMaker Pro\Extensions
the host's folder on 64-bit Windows~C:\Program Files (x86)\FileMaker\FileMaker Pro\Extensions
the keypad's size in dialog units~dialog template is {size} dialog units
that the pixels follow the font~Dialog units follow the system's dialog font
the keypad's window in pixels~window is 270 by 350 pixels
its client area in pixels~client area is 264 by 325 pixels: the display and the keys
where the keypad opens~opens centred on the screen of the primary monitor
what the display shows~the display shows about 22 characters
that a longer entry scrolls~a longer entry scrolls, and its sign and first digits go out of sight
what a keypad that cannot open answers~A keypad that cannot open (Windows refuses to make its window) shows nothing and answers empty text at once, as ESC does
a window on top~A window that another program keeps on top of all others can cover the keypad. The till then looks frozen
the reproducible claim's toolchain~reproducible from its sources with the compiler and the linker named
the per-till check on Windows~certutil -hashfile Keyvane.FMX SHA256
the title before a caption~Until a calculation sets a caption the keypad's title bar is empty
the caption's bytes~The 256 are bytes in the Windows ANSI code page
the Western code page~Windows-1252
the entry's decimal point~The decimal point in the entry is always "."
its conversion~GetAsNumber ( Substitute ( v ; "." ; "," ) )
the zip's checksum file~sha256sum -c Keyvane-{version}-win32.zip.sha256
the signed zip~Keyvane-{version}-win32-signed.zip
the signed zip's checksum file~Keyvane-{version}-win32-signed.zip.sha256
the verification for a public authority~osslsigncode verify -in Keyvane.FMX
the verification for a private authority~osslsigncode verify -CAfile company-ca.pem -in Keyvane.FMX
SAYS
kv_check "README.txt says the keypad opens over the database window" no \
    "$([[ $text == *"over the database window"* ]] && echo yes || echo no)"
# Each till's check names the plug-in's checksum files that package.sh
# made beside the zips, signed or not, as sha256sum -c takes them.
made=$(cd "$work/package" && ls -- *.FMX.sha256)
kv_check "plug-in checksum files that package.sh made" "Keyvane-$version-win32.FMX.sha256" "$made"
for sums in "$made" "${made%.FMX.sha256}-signed.FMX.sha256"; do
    kv_check "README.txt names $sums for sha256sum -c" yes \
        "$([[ $text == *"sha256sum -c $sums"* ]] && echo yes || echo no)"
done

# The commit line: the commit this checkout's HEAD is, where the tree is the
# top of a checkout (as CMake reads it), else the one a copy without
# history is given.
top=$(git -C "$KV_ROOT" rev-parse --show-toplevel 2>/dev/null || true)
if [ -n "$top" ] && [ "$(realpath "$top")" = "$(realpath "$KV_ROOT")" ]; then
    commit=$(git -C "$KV_ROOT" rev-parse HEAD)
    kv_check "this checkout's HEAD is a 40-hex commit" yes "$([[ $commit =~ ^[0-9a-f]{40}$ ]] && echo yes || echo "no: $commit")"
    source_line="This package was built from commit $commit."
elif [ -n "${KEYVANE_SOURCE_COMMIT:-}" ]; then
    source_line="This package was built from commit $KEYVANE_SOURCE_COMMIT."
else
    source_line="This package was built from sources without history: no commit known."
fi
kv_check "README.txt's line naming the commit" "$source_line" \
    "$(tr -d '\r' <"$readme" | grep -E '^This package was built from ' || echo "(no line 'This package was built from ...')")"
# What was tested: a section of its own, naming Wine, that says the host
# and Windows themselves were not run.
# The section: from its heading to the next heading's underline.
tested=$(tr -d '\r' <"$readme" | awk '/^What was tested$/ {on = 1; next} on && /^-+$/ {n++} n > 1 {exit} on' |
    tr '\n' ' ' | tr -s ' ')
for says in "under Wine (wine-" "FileMaker Pro and Windows themselves were not run" "Debian 12"; do
    kv_check "its What was tested section says" "$says" \
        "$([[ $tested == *"$says"* ]] && echo "$says" || echo "(not there: ${tested:0:80}...)")"
done

# Its position for a 1024 by 768 till with a 40-pixel taskbar keeps the
# keypad's window, at the size measured, inside the screen above the bar.
position=$(sed -nE 's/.*1024x768[^"]*Kvan_Position \( "([0-9]+)\|([0-9]+)" \).*/\1 \2/p' <<<"$text")
read -r x y <<<"${position:-none none}"
kv_check "its Kvan_Position for 1024x768 keeps 270 by 350 pixels within 1024 by 728" yes \
    "$([[ $x$y =~ ^[0-9]+$ ]] && [ $((x + 270)) -le 1024 ] && [ $((y + 350)) -le 728 ] && echo yes ||
        echo "no: \"$position\"")"
exit $kv_failed
