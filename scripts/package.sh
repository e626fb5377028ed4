#!/usr/bin/env bash
# Builds the release package, Keyvane-<version>-win32.zip with its SHA-256
# file beside it, and checks it: the three files at its top level, the
# plug-in in it the one built (or, when signed, its signature valid and the
# file under it the one built), every entry dated by the commit, the
# checksum right. It ends by printing the zip's SHA-256 and that of the
# Keyvane.FMX in it, as sha256sum gives them for those files.
#   scripts/package.sh [--sign CERT KEY [--timestamp URL]] [--in BUILD_DIR] [--out DIR]
# --in packages an existing Windows build tree (default: set up and build
# the windows preset, or $KEYVANE_BUILD). --out puts the package in DIR
# instead of the tree's package/ folder. --sign signs Keyvane.FMX with
# Authenticode first (CERT and KEY in PEM or DER; a password-protected key
# reads its password from $KEYVANE_SIGN_PASSWORD, which reaches
# osslsigncode through a pipe, never on a command line that every user of
# the machine can list); --timestamp has a time stamp authority
# countersign it, without which the signature stops verifying when the
# certificate expires (a warning says so). The signed package has a name
# of its own, Keyvane-<version>-win32-signed.zip, and its own .sha256, so
# that it never replaces the unsigned one or is taken for it. Unsigned,
# the package is bit for bit the same for every build of a commit: entries
# in a fixed order, dated by the commit (SOURCE_DATE_EPOCH when set).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() { echo "usage: package.sh [--sign CERT KEY [--timestamp URL]] [--in BUILD_DIR] [--out DIR]" >&2; exit 2; }
build='' out='' cert='' key='' tsa=''
while [ $# -gt 0 ]; do
    case $1 in
        --in) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
        --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
        --sign) [ $# -ge 3 ] || usage; cert=$2; key=$3; shift 3 ;;
        --timestamp) [ $# -ge 2 ] || usage; tsa=$2; shift 2 ;;
        *) usage ;;
    esac
done
[ -z "$tsa" ] || [ -n "$cert" ] || usage

if [ -z "$build" ]; then
    kv_setup windows
    kv_build windows Keyvane >/dev/null
    build=$KV_BUILD_DIR
fi
env="$build/release.env"
[ -f "$env" ] || { echo "no release.env in $build: not a Windows build tree"; exit 1; }
# release.env is data (cmake/package.cmake): KEY=VALUE lines, each value
# taken as it stands, never run, so that a path may hold any character.
KV_PACKAGE_NAME='' KV_PACKAGE_SIGNED_NAME='' KV_PACKAGE_DIR='' KV_PACKAGE_FILES=()
while IFS= read -r line || [ -n "$line" ]; do
    case $line in
        KV_PACKAGE_NAME=*) KV_PACKAGE_NAME=${line#*=} ;;
        KV_PACKAGE_SIGNED_NAME=*) KV_PACKAGE_SIGNED_NAME=${line#*=} ;;
        KV_PACKAGE_DIR=*) KV_PACKAGE_DIR=${line#*=} ;;
        KV_PACKAGE_FILE=?*=?*) KV_PACKAGE_FILES+=("${line#*=}") ;;
        *) echo "$env: not a line of a package list: $line (configure this build again)"; exit 1 ;;
    esac
done <"$env"
if [ -z "$KV_PACKAGE_NAME" ] || [ -z "$KV_PACKAGE_SIGNED_NAME" ] || [ -z "$KV_PACKAGE_DIR" ] ||
    [ ${#KV_PACKAGE_FILES[@]} -eq 0 ]; then
    echo "$env: no package name, signed package name, folder or files in it (configure this build again)"
    exit 1
fi
# DOS time in a zip counts even seconds only, from 1980 on: a copy of the
# sources without its history has no commit to date the entries by.
epoch=$(kv_source_epoch "$KV_ROOT")
epoch=$((epoch - epoch % 2))
if [ "$epoch" -lt 315532800 ]; then
    echo "package.sh: no commit's date for the entries (a copy without its history?): set SOURCE_DATE_EPOCH to the commit's time, git log -1 --format=%ct" >&2
    exit 1
fi
name=$KV_PACKAGE_NAME
[ -z "$cert" ] || name=$KV_PACKAGE_SIGNED_NAME
if [ -n "$cert" ] && [ -z "$tsa" ]; then
    echo "package.sh: warning: no --timestamp: the signature stops verifying when the certificate expires" >&2
fi
out=${out:-$KV_PACKAGE_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
zip="$out/$name.zip"
rm -f "$zip" "$zip.sha256"

stage=$(mktemp -d)
unpacked=$(mktemp -d)
trap 'rm -rf "$stage" "$unpacked"' EXIT
names=()
plugin=''
for entry in "${KV_PACKAGE_FILES[@]}"; do
    names+=("${entry%%=*}")
    cp "${entry#*=}" "$stage/${entry%%=*}"
    if [ "${entry%%=*}" = Keyvane.FMX ]; then plugin=${entry#*=}; fi
done
if [ -n "$cert" ]; then
    sign=(osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n "Keyvane" -in "$plugin"
        -out "$stage/Keyvane.FMX")
    [ -n "$tsa" ] && sign+=(-ts "$tsa")
    rm -f "$stage/Keyvane.FMX"
    # Signing takes a second; a time stamp authority is asked over the
    # network, which can hang.
    if [ -n "${KEYVANE_SIGN_PASSWORD:-}" ]; then
        # -readpass takes a file: here a pipe that the shell's own printf
        # fills, so the password is on no command line and in no file.
        kv_step "${KV_SECONDS[package.sign]}" "osslsigncode sign" "$stage/sign.log" "${sign[@]}" \
            -readpass <(printf '%s' "$KEYVANE_SIGN_PASSWORD")
    else
        kv_step "${KV_SECONDS[package.sign]}" "osslsigncode sign" "$stage/sign.log" "${sign[@]}"
    fi
fi
# Modes and times of the entries as the commit has them, not the checkout.
chmod 644 "$stage"/*
touch -d "@$epoch" "$stage"/*
(cd "$stage" && TZ=UTC zip -X -D -q "$zip" "${names[@]}")
(cd "$out" && sha256sum "$name.zip" >"$name.zip.sha256")

[ -f "$zip" ] || { echo "FAIL no package at $zip"; exit 1; }
# unzip, not cmake -E tar: in the C locale that unpacks nothing, and exits 0,
# from a zip whose path holds a letter outside ASCII.
unzip -q "$zip" -d "$unpacked"
kv_check "files in the package, in order" "${names[*]}" "$(TZ=UTC unzip -Z1 "$zip" | tr '\n' ' ' | sed 's/ $//')"
kv_check "entry dates (the commit's, UTC)" \
    "$(for n in "${names[@]}"; do TZ=UTC date -d "@$epoch" +%Y%m%d.%H%M%S; done | tr '\n' ' ' | sed 's/ $//')" \
    "$(TZ=UTC unzip -Z -T "$zip" | awk '/^-/ {print $7}' | tr '\n' ' ' | sed 's/ $//')"
for entry in "${KV_PACKAGE_FILES[@]}"; do
    n=${entry%%=*} f=${entry#*=}
    [ -n "$cert" ] && [ "$n" = Keyvane.FMX ] && continue
    kv_check "$n in the package is $f" "$(sha256sum <"$f" | cut -d' ' -f1)" "$(sha256sum <"$unpacked/$n" | cut -d' ' -f1)"
done
if [ -n "$cert" ]; then
    # The signature must hold, and the file under it must be the one built.
    kv_check "signature of Keyvane.FMX verifies against $cert" "yes" \
        "$(kv_signature_verifies "$cert" "$unpacked/Keyvane.FMX" "$stage/verify.log")"
    echo "     its signer: $(sed -nE 's/^[[:space:]]*Subject:[[:space:]]*//p' "$stage/verify.log" | head -n 1)"
    # What a deployer can do again: take the signature off and compare
    # the file with the one built. Signing rewrites the header's checksum
    # field; osslsigncode 2.9 writes the build's value back, another tool
    # may leave the signed file's there.
    kv_step "${KV_SECONDS[package.unsign]}" "osslsigncode remove-signature" "$stage/unsign.log" \
        osslsigncode remove-signature -in "$unpacked/Keyvane.FMX" -out "$stage/unsigned.FMX"
    what="Keyvane.FMX, its signature removed, against the one built (cmp)"
    if cmp -s "$plugin" "$stage/unsigned.FMX"; then
        echo "ok   $what: identical"
    elif cmp -s <(kv_pe_sans_checksum "$plugin") <(kv_pe_sans_checksum "$stage/unsigned.FMX"); then
        echo "ok   $what: identical but for the header's checksum field"
    else
        echo "FAIL $what: $(cmp "$plugin" "$stage/unsigned.FMX" 2>&1 | head -n 1)"
        kv_failed=1
    fi
fi
kv_check "checksum file" "$(sha256sum <"$zip" | cut -d' ' -f1)  $name.zip" "$(cat "$zip.sha256" 2>/dev/null)"
if [ $kv_failed -eq 0 ]; then
    echo "Package: $zip"
    echo "Checksum: $zip.sha256"
    # The figures a deployer computes again from the files received
    # (sha256sum FILE, certutil -hashfile FILE SHA256).
    echo "SHA-256 of $name.zip: $(sha256sum <"$zip" | cut -d' ' -f1)"
    echo "SHA-256 of Keyvane.FMX in it$([ -z "$cert" ] || echo ', signed'): $(sha256sum <"$unpacked/Keyvane.FMX" | cut -d' ' -f1)"
fi
exit $kv_failed
