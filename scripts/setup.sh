#!/usr/bin/env bash
# Installs the Debian 12 packages that building and testing Keyvane needs.
set -euo pipefail
source "$(dirname "$0")/lib/usage.sh"

# The native tree, its fuzz targets and its checks. The naming check reads
# a compile database of the clang cross build too, whose configuration
# needs MinGW-w64's headers, libgcc and windres (it builds nothing).
native=(
    cmake make g++ python3 procps                    # the native build, the scripts' own checks
    googletest                                       # GoogleTest sources, built per target
    clang lld libclang-rt-14-dev                     # the native tree (sanitizers), fuzzing
    clang-format clang-tidy                          # the sources' one style and naming
    g++-mingw-w64-i686 binutils-mingw-w64-i686       # the Windows cross build, the naming check's database
)
windows=(
    wine wine32:i386 xvfb xauth                      # running Windows programs headless
    xdotool                                          # real mouse and key input in the person test
    xserver-xorg-core xserver-xorg-video-dummy x11-utils  # an X server with two monitors
    libxinerama1:i386 libxrandr2:i386                # wine's view of those monitors
    zip unzip                                        # the release package
    osslsigncode openssl                             # signing it, and its test
)
demo=(
    imagemagick                                      # the demo's screenshot as PNG
)
usage() {
    cat <<'EOF'
usage: scripts/setup.sh [native|windows|all]

Installs the Debian 12 packages that building and testing Keyvane need,
and nothing when they are all there already (then it calls neither sudo
nor apt). Runs as root, or through sudo when you are not; where it can do
neither (no sudo, or a password to ask for and no terminal), it installs
nothing, and names what is missing and the commands that install it as
root. Every command in scripts/ runs it first, for the group it needs.
It stops first, in one line, where the checkout's path or KEYVANE_BUILD
holds what CMake or make cannot build in (docs/developing.md, "Folder
names").

  native    the native tree's tests (scripts/test.sh native), the fuzz
            targets (scripts/fuzz.sh), the formatting and naming checks:
            no wine, X server or signing tools, and no root needed once
            these are installed
  windows   also both Windows trees' tests under wine (scripts/test.sh
            windows, windows-clang), the package and signing
            (scripts/package.sh), scripts/soak.sh and scripts/bench.sh
  all       also the demo's screenshot (scripts/demo.sh, and scripts/test.sh
            with no mode); the default

  -h, --help  this text
  --version   the version

The packages, by Debian's names:
EOF
    local group title
    for group in native windows demo; do
        case $group in
            native) title="native:" ;;
            windows) title="windows, besides native's:" ;;
            demo) title="all, besides windows':" ;;
        esac
        local -n list=$group
        echo "  $title"
        echo "${list[*]}" | fold -s -w 70 | sed 's/ *$//; s/^/    /'
    done
    cat <<'EOF'

Exit status: 0 when all is installed, 1 when it could not install, 2 for a
wrong command line.
EOF
}

case ${1:-all} in
    -h | --help)
        usage
        exit 0
        ;;
    --version) kv_version ;;
    native | windows | all) [ $# -le 1 ] || kv_usage_error "too many arguments" ;;
    -*) kv_usage_error "unknown option '$1'" ;;
    *) kv_usage_error "unknown group '$1' (native, windows or all)" ;;
esac
group=${1:-all}

# CMake and make cannot build in a folder whose path holds one of these
# (measured, CMake 3.25 and GNU make 4.3): CMake fails on a '"' in the
# files it writes itself, takes "\" for "/", cuts lists at ";", refuses
# "#", "<" and ">" in a custom command's output and joins a list whose
# items hold a "[" or "]" that is not paired; make expands "$", reads ":"
# as a rule and cannot read back a dependency file with "|" or a tab.
# Anything else builds: spaces, apostrophes, parentheses, "[x]", "&",
# letters outside ASCII. The checkout and $KEYVANE_BUILD are checked
# before anything is installed or built.
# unbuildable PATH: what in PATH no build can take, or nothing.
unbuildable() {
    local i c depth=0
    for ((i = 0; i < ${#1}; i++)); do
        c=${1:i:1}
        case $c in
            '"' | '$' | '\' | ';' | '#' | '<' | '>' | ':' | '|') echo "\"$c\""; return ;;
            '[') depth=$((depth + 1)) ;;
            ']') [ $depth -gt 0 ] || { echo 'a "]" with no "[" before it'; return; }
                depth=$((depth - 1)) ;;
        esac
        [[ $c != [[:cntrl:]] ]] || { echo "a control character (a tab, a new line)"; return; }
    done
    [ $depth -eq 0 ] || echo 'a "[" with no "]" after it'
}
for path in "$(cd "$(dirname "$0")/.." && pwd)" ${KEYVANE_BUILD:+"$KEYVANE_BUILD"}; do
    bad=$(unbuildable "$path")
    if [ -n "$bad" ]; then
        echo "setup: CMake cannot build in $path: its path holds $bad; clone or move it to a folder whose path has no \" \$ \\ ; # < > : | or control character and no unpaired [ or ]" >&2
        exit 1
    fi
done

case $group in
    native) packages=("${native[@]}") ;;
    windows) packages=("${native[@]}" "${windows[@]}") ;;
    all) packages=("${native[@]}" "${windows[@]}" "${demo[@]}") ;;
esac

if ! command -v dpkg-query >/dev/null; then
    echo "setup: no dpkg here, so nothing is checked or installed; $group needs (Debian's names):" >&2
    echo "  ${packages[*]}" >&2
    exit 0
fi

# installed PACKAGE: whether dpkg has PACKAGE installed (every instance of
# it, where it has one per architecture). A package removed but not purged
# is still known to dpkg, as "deinstall ok config-files": that is no tool.
installed() {
    local status
    status=$(dpkg-query -W -f='${Status}\n' "$1" 2>/dev/null) || return 1
    [ -n "$status" ] && ! grep -qvx 'install ok installed' <<<"$status"
}

missing=()
for p in "${packages[@]}"; do
    installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

i386=no
for p in "${missing[@]}"; do [[ $p == *:i386 ]] && i386=yes; done
# how: the commands that install what is missing, as root.
how() {
    if [ $i386 = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "  dpkg --add-architecture i386"
    fi
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
}
cannot() {
    echo "setup: missing for the $group tests: ${missing[*]}" >&2
    echo "setup: $1; as root, run:" >&2
    how >&2
    exit 1
}

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || cannot "not root, and no sudo"
    # Without a terminal sudo can only go on without asking for a password.
    [ -t 0 ] || sudo -n true 2>/dev/null || cannot "not root, and sudo would ask for a password"
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
if [ $i386 = yes ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386 || cannot "dpkg --add-architecture i386 failed"
fi
"${sudo[@]}" apt-get update -q || cannot "apt-get update failed"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    cannot "apt-get install failed"
