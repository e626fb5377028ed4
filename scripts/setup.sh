#!/usr/bin/env bash
# Installs what building and testing Keyvane needs on Debian 12, and nothing
# when it is all there already. Runs as root or through sudo.
set -euo pipefail

packages=(
    cmake make g++ python3                           # native build and tests, the naming check
    g++-mingw-w64-i686 binutils-mingw-w64-i686       # the Windows cross build
    googletest                                       # GoogleTest sources, built per target
    wine wine32:i386 xvfb xauth                      # running Windows programs headless
    xdotool                                          # real mouse and key input in the person test
    xserver-xorg-core xserver-xorg-video-dummy x11-utils  # an X server with two monitors
    libxinerama1:i386 libxrandr2:i386                # wine's view of those monitors
    clang lld libclang-rt-14-dev                     # fuzzing and the second compiler
    clang-format clang-tidy                          # the sources' one style and naming
    imagemagick                                      # the demo's screenshot as PNG
    zip unzip                                        # the release package
    osslsigncode openssl                             # signing it, and its test
)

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

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
"${sudo[@]}" apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
