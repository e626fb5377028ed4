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
# A failure ends in one line, "package.sh: ...", that names the fault: a key
# that does not match the certificate, an encrypted key with no password
# or a wrong one, a time-stamp server that gives no time stamp; what
# openssl and osslsigncode said is kept in <package name>-signing.log
# beside the package, which a run that succeeds removes.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
    cat <<'USAGE'
usage: scripts/package.sh [--sign CERT KEY [--timestamp URL]] [--in BUILD_DIR] [--out DIR]
Builds the release package Keyvane-<version>-win32.zip and its .sha256,
checks it, and prints the SHA-256 of the zip and of the Keyvane.FMX in it.

Options:
  --in BUILD_DIR     package this Windows build tree (default: set up and
                     build the windows preset, in $KEYVANE_BUILD when set)
  --out DIR          put the package in DIR (default: the build tree's
                     package/ folder)
  --sign CERT KEY    sign Keyvane.FMX with Authenticode first, with the
                     certificate CERT and its private key KEY (PEM or DER),
                     into Keyvane-<version>-win32-signed.zip; an encrypted
                     key's password is read from KEYVANE_SIGN_PASSWORD
                     and reaches osslsigncode through a pipe
  --timestamp URL    have the time-stamp server at URL countersign the
                     signature, so that it still verifies once the
                     certificate has expired (needs --sign; without
                     it, a warning says that the signature will not)
  --help             print this help and exit

Exit status:
  0  the package was made and passed its checks
  1  a step or a check failed; the last line, "package.sh: ...", says
     which, and names the log of openssl and osslsigncode where it has more
     to say (kept beside the package, as <package name>-signing.log)
  2  the command line was wrong
USAGE
}
# fail MESSAGE: the one line that ends a failed run, on stderr.
fail() {
    echo "package.sh: $1" >&2
    exit 1
}
build='' out='' cert='' key='' tsa=''
# need COUNT WHAT OPTION ARG...: a usage error unless COUNT values follow
# OPTION in ARG... (an empty one counts as none); WHAT names them.
need() {
    local count=$1 what=$2 i
    shift 2
    for ((i = 2; i <= count + 1; i++)); do
        [ -n "${!i:-}" ] || kv_usage_error "option '$1' needs $what"
    done
}
while [ $# -gt 0 ]; do
    case $1 in
        --help) usage; exit 0 ;;
        --in) need 1 "a build folder" "$@"; build=$2; shift 2 ;;
        --out) need 1 "a folder" "$@"; out=$2; shift 2 ;;
        --sign) need 2 "a certificate and a key, CERT KEY" "$@"; cert=$2; key=$3; shift 3 ;;
        --timestamp) need 1 "a time-stamp server's URL" "$@"; tsa=$2; shift 2 ;;
        -*) kv_usage_error "unknown option '$1'" ;;
        *) kv_usage_error "unexpected argument '$1'" ;;
    esac
done
[ -z "$tsa" ] || [ -n "$cert" ] || kv_usage_error "option '--timestamp' needs '--sign CERT KEY'"

if [ -z "$build" ]; then
    kv_setup windows
    kv_build windows Keyvane >/dev/null
    build=$KV_BUILD_DIR
fi
env="$build/release.env"
[ -f "$env" ] || fail "no release.env in '$build': not a Windows build tree (configure one: cmake --preset windows)"
# release.env is data (cmake/package.cmake): KEY=VALUE lines, each value
# taken as it stands, never run, so that a path may hold any character.
KV_PACKAGE_NAME='' KV_PACKAGE_SIGNED_NAME='' KV_PACKAGE_DIR='' KV_PACKAGE_FILES=()
while IFS= read -r line || [ -n "$line" ]; do
    case $line in
        KV_PACKAGE_NAME=*) KV_PACKAGE_NAME=${line#*=} ;;
        KV_PACKAGE_SIGNED_NAME=*) KV_PACKAGE_SIGNED_NAME=${line#*=} ;;
        KV_PACKAGE_DIR=*) KV_PACKAGE_DIR=${line#*=} ;;
        KV_PACKAGE_FILE=?*=?*) KV_PACKAGE_FILES+=("${line#*=}") ;;
        *) fail "$env: not a line of a package list: $line (configure this build again)" ;;
    esac
done <"$env"
if [ -z "$KV_PACKAGE_NAME" ] || [ -z "$KV_PACKAGE_SIGNED_NAME" ] || [ -z "$KV_PACKAGE_DIR" ] ||
    [ ${#KV_PACKAGE_FILES[@]} -eq 0 ]; then
    fail "$env: no package name, signed package name, folder or files in it (configure this build again)"
fi
# DOS time in a zip counts even seconds only, from 1980 on: a copy of the
# sources without its history has no commit to date the entries by.
epoch=$(kv_source_epoch "$KV_ROOT")
epoch=$((epoch - epoch % 2))
if [ "$epoch" -lt 315532800 ]; then
    fail "no commit's date for the entries (a copy without its history?): set SOURCE_DATE_EPOCH to the commit's time, git log -1 --format=%ct"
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
# What openssl and osslsigncode say while signing, kept beside the package
# when a run fails (the one line at the end names it), removed when it is
# made.
log="$out/$name-signing.log"
rm -f "$zip" "$zip.sha256" "$log"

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

# logged WHAT COMMAND...: runs COMMAND, its output appended to the log
# under a heading; its exit code.
logged() {
    printf '=== %s\n' "$1" >>"$log"
    shift
    "$@" >>"$log" 2>&1
}
# key_encrypted: whether the key is kept encrypted, as its PEM header
# says, or, in DER, its password-based encryption scheme.
key_encrypted() {
    grep -qE -- '^-----BEGIN ENCRYPTED PRIVATE KEY-----|^Proc-Type: 4,ENCRYPTED' "$key" ||
        { timeout -k 5 10 openssl asn1parse -inform DER -in "$key" 2>/dev/null |
            grep -qE 'OBJECT +:(PBES2|pbeWith|PBE-)'; }
}
# certificate_keys: the public key of each certificate in the certificate
# file (PEM, one or a chain, or DER), one line each. osslsigncode signs
# with the certificate that holds the key's public half.
certificate_keys() {
    local one
    if grep -q -- '-----BEGIN CERTIFICATE-----' "$cert"; then
        mkdir "$stage/certificates"
        CERTS=$stage/certificates awk '/^-----BEGIN CERTIFICATE-----/ { n++; f = ENVIRON["CERTS"] "/" n ".pem" }
            f { print > f } /^-----END CERTIFICATE-----/ { close(f); f = "" }' "$cert"
        for one in "$stage/certificates"/*.pem; do
            { timeout -k 5 10 openssl x509 -in "$one" -noout -pubkey 2>>"$log" || true; } | tr -d '\n'
            echo
        done
    else
        { timeout -k 5 10 openssl x509 -inform DER -in "$cert" -noout -pubkey 2>>"$log" || true; } | tr -d '\n'
        echo
    fi
}

if [ -n "$cert" ]; then
    [ -f "$cert" ] && [ -r "$cert" ] || fail "no certificate to sign with at '$cert' (--sign CERT KEY)"
    [ -f "$key" ] && [ -r "$key" ] || fail "no private key to sign with at '$key' (--sign CERT KEY)"
    # The key and the certificate are read by openssl before signing, so
    # that a fault is told by name rather than by osslsigncode's stack of
    # OpenSSL errors, or by its prompt for a pass phrase. openssl reads the
    # password from a pipe that the shell's own printf fills (on no command
    # line, in no file); with none, an empty one, which fails at once where
    # a prompt would wait. Each openssl run takes under 0.01 s here; 10 s
    # bounds a machine under load.
    if [ -n "${KEYVANE_SIGN_PASSWORD:-}" ]; then
        logged "openssl pkey: the public half of $key" timeout -k 5 10 openssl pkey -in "$key" -pubout \
            -out "$stage/key.pub" -passin "file:"<(printf '%s' "$KEYVANE_SIGN_PASSWORD") && rc=0 || rc=$?
    else
        logged "openssl pkey: the public half of $key" timeout -k 5 10 openssl pkey -in "$key" -pubout \
            -out "$stage/key.pub" -passin pass: && rc=0 || rc=$?
    fi
    if [ "$rc" -eq 124 ]; then
        fail "openssl did not read the key '$key' within 10 s; its log: '$log'"
    elif [ "$rc" -ne 0 ] && key_encrypted && [ -z "${KEYVANE_SIGN_PASSWORD:-}" ]; then
        fail "the key '$key' is encrypted and no password was given: put it in KEYVANE_SIGN_PASSWORD (package.sh hands it to osslsigncode through a pipe)"
    elif [ "$rc" -ne 0 ] && key_encrypted; then
        fail "the password in KEYVANE_SIGN_PASSWORD does not open the key '$key'"
    elif [ "$rc" -ne 0 ]; then
        fail "openssl cannot read '$key' as a private key (PEM or DER); its log: '$log'"
    fi
    printf '=== openssl x509: the public keys of %s\n' "$cert" >>"$log"
    certificate_keys >"$stage/certificate.pub"
    grep -q . "$stage/certificate.pub" ||
        fail "openssl cannot read '$cert' as a certificate (PEM or DER); its log: '$log'"
    grep -qxF -e "$(tr -d '\n' <"$stage/key.pub")" "$stage/certificate.pub" ||
        fail "the key '$key' does not match the certificate '$cert' (their public keys differ): give the key that the certificate was made for"

    # Signing takes under 0.01 s here (10 s bounds a machine under load);
    # with a time stamp, a server is asked over the network, which can take
    # long or hang: two minutes.
    sign=(osslsigncode sign -certs "$cert" -key "$key" -h sha256 -n "Keyvane" -in "$plugin")
    signed=("${sign[@]}" -out "$stage/Keyvane.FMX")
    limit=10
    if [ -n "$tsa" ]; then
        signed+=(-ts "$tsa")
        limit=120
    fi
    rm -f "$stage/Keyvane.FMX"
    if [ -n "${KEYVANE_SIGN_PASSWORD:-}" ]; then
        # -readpass takes a file: the same pipe as openssl's above.
        logged "osslsigncode sign" kv_timeout "$limit" "${signed[@]}" \
            -readpass <(printf '%s' "$KEYVANE_SIGN_PASSWORD") && rc=0 || rc=$?
    else
        logged "osslsigncode sign" kv_timeout "$limit" "${signed[@]}" && rc=0 || rc=$?
    fi
    if [ "$rc" -eq 124 ] && [ -n "$tsa" ]; then
        fail "the time-stamp server at '$tsa' did not answer within $limit s: try again later or another server, or sign without --timestamp; osslsigncode's log: '$log'"
    elif [ "$rc" -eq 124 ]; then
        fail "osslsigncode sign did not end within $limit s; its log: '$log'"
    elif [ "$rc" -ne 0 ] && [ -n "$tsa" ]; then
        # Whether it signs without the time stamp tells the server's fault
        # from any other.
        if [ -n "${KEYVANE_SIGN_PASSWORD:-}" ]; then
            logged "osslsigncode sign, without -ts" timeout -k 5 10 "${sign[@]}" -out "$stage/untimed.FMX" \
                -readpass <(printf '%s' "$KEYVANE_SIGN_PASSWORD") && rc=0 || rc=$?
        else
            logged "osslsigncode sign, without -ts" timeout -k 5 10 "${sign[@]}" -out "$stage/untimed.FMX" &&
                rc=0 || rc=$?
        fi
        [ "$rc" -ne 0 ] ||
            fail "the time-stamp server at '$tsa' gave no time stamp: check the address and the network, or sign without --timestamp; osslsigncode's log: '$log'"
        fail "osslsigncode could not sign '$plugin' (exit $rc); its log: '$log'"
    elif [ "$rc" -ne 0 ]; then
        fail "osslsigncode could not sign '$plugin' (exit $rc); its log: '$log'"
    fi
fi
# Modes and times of the entries as the commit has them, not the checkout.
chmod 644 "$stage"/*
touch -d "@$epoch" "$stage"/*
(cd "$stage" && TZ=UTC zip -X -D -q "$zip" "${names[@]}")
(cd "$out" && sha256sum "$name.zip" >"$name.zip.sha256")

[ -f "$zip" ] || fail "zip made no package at '$zip'"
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
    # osslsigncode verify takes its certificates in PEM only.
    authority=$cert
    if ! grep -q -- '-----BEGIN CERTIFICATE-----' "$cert"; then
        authority=$stage/certificate.pem
        logged "openssl x509: $cert in PEM" timeout -k 5 10 openssl x509 -inform DER -in "$cert" -out "$authority" ||
            fail "openssl could not write '$cert' in PEM; its log: '$log'"
    fi
    kv_check "signature of Keyvane.FMX verifies against $cert" "yes" \
        "$(kv_signature_verifies "$authority" "$unpacked/Keyvane.FMX" "$stage/verify.log")"
    { echo "=== osslsigncode verify"; cat "$stage/verify.log"; } >>"$log"
    echo "     its signer: $(sed -nE 's/^[[:space:]]*Subject:[[:space:]]*//p' "$stage/verify.log" | head -n 1)"
    # What a deployer can do again: take the signature off and compare
    # the file with the one built. Signing rewrites the header's checksum
    # field; osslsigncode 2.9 writes the build's value back, another tool
    # may leave the signed file's there.
    # It takes under 0.01 s here.
    logged "osslsigncode remove-signature" timeout -k 5 10 osslsigncode remove-signature \
        -in "$unpacked/Keyvane.FMX" -out "$stage/unsigned.FMX" && rc=0 || rc=$?
    [ "$rc" -eq 0 ] || fail "osslsigncode could not take the signature off the signed Keyvane.FMX (exit $rc); its log: '$log'"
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
if [ "$kv_failed" -eq 0 ]; then
    echo "Package: $zip"
    echo "Checksum: $zip.sha256"
    # The figures a deployer computes again from the files received
    # (sha256sum FILE, certutil -hashfile FILE SHA256).
    echo "SHA-256 of $name.zip: $(sha256sum <"$zip" | cut -d' ' -f1)"
    echo "SHA-256 of Keyvane.FMX in it$([ -z "$cert" ] || echo ', signed'): $(sha256sum <"$unpacked/Keyvane.FMX" | cut -d' ' -f1)"
    rm -f "$log"
    exit 0
fi
[ -z "$cert" ] || fail "the package '$zip' failed the checks above; the signing log: '$log'"
fail "the package '$zip' failed the checks above"
