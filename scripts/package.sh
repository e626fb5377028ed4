#!/usr/bin/env bash
# Builds the release package, checks it, then puts it in place (--help).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
    cat <<'USAGE'
usage: scripts/package.sh [--sign CERT KEY [--ca ROOT] [--timestamp URL]] [--in BUILD_DIR] [--out DIR]
Builds the release package, checks it, and only once every check has
passed puts it in the package folder, three files:
  Keyvane-<version>-win32.zip          Keyvane.FMX, README.txt and LICENSE
  Keyvane-<version>-win32.zip.sha256   the zip's SHA-256, for sha256sum -c
  Keyvane-<version>-win32.FMX.sha256   the SHA-256 of the Keyvane.FMX in
                                       the zip, for sha256sum -c in a
                                       folder with that file unpacked
It ends by printing both SHA-256, as sha256sum gives them. The checks: the
entries are dated by the commit; signed, the signature verifies (as far as
a root is at hand, see --ca; one line says how far) and the file under it
is the one built. Unsigned, the package is the same bit for bit for every
build of a commit: entries in a fixed order, dated by the commit
(SOURCE_DATE_EPOCH when set). A run that fails leaves an earlier package
of the same name as it was, and none of its own.

Options:
  --in BUILD_DIR     package this Windows build tree (default: set up and
                     build the windows preset, in $KEYVANE_BUILD when set)
  --out DIR          put the package in DIR (default: the build tree's
                     package/ folder)
  --sign CERT KEY    sign Keyvane.FMX with Authenticode first, with the
                     certificate file CERT and its private key KEY, into
                     Keyvane-<version>-win32-signed.zip and its own two
                     checksum files, which never replace the unsigned
                     ones. CERT is PEM, the signer's certificate and its
                     intermediates (from a .pfx: openssl pkcs12 -in
                     signer.pfx -nokeys -out chain.pem), or one certificate
                     in DER; the whole chain goes into the signature. KEY
                     is PEM or DER; an encrypted key's password is read from
                     KEYVANE_SIGN_PASSWORD and reaches openssl and
                     osslsigncode through a pipe, on no command line
  --ca ROOT          the root certificate (PEM or DER) that the signature
                     must verify against (needs --sign). Without it the
                     root is CERT's last certificate where that one is
                     self-signed, else one in the system's CA bundle
                     ($SSL_CERT_FILE, or /etc/ssl/certs/ca-certificates.crt).
                     Where none of them holds the root, the check finds the
                     signature intact and made by CERT's chain, and says
                     that the root was not checked here
  --timestamp URL    have the time-stamp server at URL countersign the
                     signature, so that it still verifies once the
                     certificate has expired (needs --sign; without it, a
                     warning says that the signature will not)
  --help             print this help and exit
  --version          print the version and exit

Signing takes a few seconds at most, and is ended after 10 s (30 s with
--timestamp, which asks a server over the network).

Exit status:
  0  the package was made, passed its checks and is in place
  1  a step or a check failed; the last line, "package.sh: ...", says
     which, and names the log of the tools' output where the run kept one
     (beside the package, as <package name>.log; a run that succeeds
     removes it)
  2  the command line was wrong
USAGE
}
# The run's log of what the tools said: set once the package folder is
# known.
log=''
# fail MESSAGE: the one line that ends a failed run, on stderr. It names
# the log where the run wrote one, which then stays; an empty one goes.
fail() {
    local message=$1
    if [ -n "$log" ] && [ -s "$log" ]; then
        message+="; the log: '$log'"
    elif [ -n "$log" ]; then
        rm -f "$log"
    fi
    echo "package.sh: $message" >&2
    exit 1
}
build='' out='' cert='' key='' ca='' tsa=''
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
        --version) kv_version ;;
        --in) need 1 "a build folder" "$@"; build=$2; shift 2 ;;
        --out) need 1 "a folder" "$@"; out=$2; shift 2 ;;
        --sign) need 2 "a certificate and a key, CERT KEY" "$@"; cert=$2; key=$3; shift 3 ;;
        --ca) need 1 "a root certificate" "$@"; ca=$2; shift 2 ;;
        --timestamp) need 1 "a time-stamp server's URL" "$@"; tsa=$2; shift 2 ;;
        -*) kv_usage_error "unknown option '$1'" ;;
        *) kv_usage_error "unexpected argument '$1'" ;;
    esac
done
[ -z "$tsa" ] || [ -n "$cert" ] || kv_usage_error "option '--timestamp' needs '--sign CERT KEY'"
[ -z "$ca" ] || [ -n "$cert" ] || kv_usage_error "option '--ca' needs '--sign CERT KEY'"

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
out=${out:-$KV_PACKAGE_DIR}
mkdir -p "$out"
out=$(cd "$out" && pwd)
# The package's files, under the names they take once every check passed.
zip="$out/$name.zip"
zipsum="$out/$name.zip.sha256"
pluginsum="$out/$name.FMX.sha256"
# What the tools say, kept beside the package when a run fails (the one
# line at the end names it), removed when the package is made. A log of an
# earlier run that failed goes now; an earlier package stays until this
# one replaces it.
log="$out/$name.log"
rm -f "$log"

# The stage holds the files to pack, the unpacked copy is what a deployer
# unzips, and the package is made in a folder of its own beside where it
# goes, so that putting it in place renames each file (never a copy half
# done), and a run that fails leaves nothing of it.
stage=$(mktemp -d)
unpacked=$(mktemp -d)
pending=$(mktemp -d "$out/.$name.XXXXXX")
# Also on Ctrl-C, TERM or HUP: a run ended so leaves none of it either.
kv_on_exit 'rm -rf "$stage" "$unpacked" "$pending"'
names=()
plugin=''
for entry in "${KV_PACKAGE_FILES[@]}"; do
    n=${entry%%=*} f=${entry#*=}
    [ -f "$f" ] || fail "no $n to pack at '$f': build the tree first (cmake --build '$build')"
    names+=("$n")
    cp "$f" "$stage/$n"
    if [ "$n" = Keyvane.FMX ]; then plugin=$f; fi
done

# logged WHAT COMMAND...: runs COMMAND, its output appended to the log
# under a heading; its exit code.
logged() {
    printf '=== %s\n' "$1" >>"$log"
    shift
    "$@" >>"$log" 2>&1
}
# bounded SECONDS COMMAND...: COMMAND ended SECONDS later if still running
# (TERM, then KILL 5 s on). It stays in this shell's process group, so that
# a terminal's Ctrl-C reaches it; timeout says in the log when it sent a
# signal.
bounded() {
    timeout -k 5 --foreground --verbose "$@"
}
# timed_out RC: whether the step logged last, which exited RC, was ended
# by its limit: 124, or 137 where timeout logged that it sent KILL too. A
# KILL from elsewhere (the kernel's out-of-memory killer, say) is not a
# time-out.
timed_out() {
    [ "$1" -eq 124 ] && return 0
    [ "$1" -eq 137 ] && awk '/^=== / { sent = 0 } /^timeout: sending signal KILL/ { sent = 1 } END { exit !sent }' "$log"
}
# ended_how RC WHAT LIMIT: what became of a step that exited RC, for a
# message: "did not end within LIMIT s", "was killed (KILL)" or "failed
# (exit RC)".
ended_how() {
    if timed_out "$1"; then
        echo "$2 did not end within $3 s"
    elif [ "$1" -eq 137 ]; then
        echo "$2 was killed (KILL), not by its time limit"
    else
        echo "$2 failed (exit $1)"
    fi
}
# key_encrypted: whether the key is kept encrypted, as its PEM header
# says, or, in DER, its password-based encryption scheme.
key_encrypted() {
    grep -qE -- '^-----BEGIN ENCRYPTED PRIVATE KEY-----|^Proc-Type: 4,ENCRYPTED' "$key" ||
        { bounded 10 openssl asn1parse -inform DER -in "$key" 2>/dev/null |
            grep -qE 'OBJECT +:(PBES2|pbeWith|PBE-)'; }
}
# pem FILE OUT: the certificates of FILE (PEM, one or more; or one in DER)
# in PEM, one file each, OUT/001.pem on in their order in FILE; openssl's
# output in the log.
pem() {
    mkdir -p "$2"
    if grep -q -- '-----BEGIN CERTIFICATE-----' "$1"; then
        CERTS=$2 awk '/^-----BEGIN CERTIFICATE-----/ { n++; f = sprintf("%s/%03d.pem", ENVIRON["CERTS"], n) }
            f { print > f } /^-----END CERTIFICATE-----/ { close(f); f = "" }' "$1"
    else
        logged "openssl x509: $1 in PEM" bounded 10 openssl x509 -inform DER -in "$1" -out "$2/001.pem" ||
            rm -f "$2/001.pem"
    fi
}
# subject FILE: the subject of the certificate in FILE, as osslsigncode
# prints it (/CN=...).
subject() {
    bounded 10 openssl x509 -in "$1" -noout -subject -nameopt compat 2>>"$log" | sed 's/^subject=//'
}

if [ -n "$cert" ]; then
    [ -f "$cert" ] && [ -r "$cert" ] || fail "no certificate to sign with at '$cert' (--sign CERT KEY)"
    [ -f "$key" ] && [ -r "$key" ] || fail "no private key to sign with at '$key' (--sign CERT KEY)"
    [ -z "$ca" ] || { [ -f "$ca" ] && [ -r "$ca" ]; } || fail "no root certificate at '$ca' (--ca ROOT)"
    # The key and the certificate are read by openssl before signing, so
    # that a fault is told by name rather than by osslsigncode's stack of
    # OpenSSL errors, or by its prompt for a pass phrase. openssl reads the
    # password from a pipe that the shell's own printf fills (on no command
    # line, in no file); with none, an empty one, which fails at once where
    # a prompt would wait. Each openssl run takes under 0.01 s here; 10 s
    # bounds a machine under load.
    if [ -n "${KEYVANE_SIGN_PASSWORD:-}" ]; then
        logged "openssl pkey: the public half of $key" bounded 10 openssl pkey -in "$key" -pubout \
            -out "$stage/key.pub" -passin "file:"<(printf '%s' "$KEYVANE_SIGN_PASSWORD") && rc=0 || rc=$?
    else
        logged "openssl pkey: the public half of $key" bounded 10 openssl pkey -in "$key" -pubout \
            -out "$stage/key.pub" -passin pass: && rc=0 || rc=$?
    fi
    if [ "$rc" -ne 0 ] && timed_out "$rc"; then
        fail "openssl did not read the key '$key' within 10 s"
    elif [ "$rc" -ne 0 ] && key_encrypted && [ -z "${KEYVANE_SIGN_PASSWORD:-}" ]; then
        fail "the key '$key' is encrypted and no password was given: put it in KEYVANE_SIGN_PASSWORD (package.sh hands it to osslsigncode through a pipe)"
    elif [ "$rc" -ne 0 ] && key_encrypted; then
        fail "the password in KEYVANE_SIGN_PASSWORD does not open the key '$key'"
    elif [ "$rc" -ne 0 ]; then
        fail "openssl cannot read '$key' as a private key (PEM or DER)"
    fi
    # The certificate file's certificates, the signer's and its chain's;
    # osslsigncode signs with the one that holds the key's public half, and
    # puts them all into the signature.
    pem "$cert" "$stage/certificates"
    chain=()
    for one in "$stage/certificates"/*.pem; do
        [ -f "$one" ] && chain+=("$one")
    done
    [ ${#chain[@]} -gt 0 ] || fail "openssl cannot read '$cert' as a certificate (PEM or DER)"
    printf '=== openssl x509: the public keys of %s\n' "$cert" >>"$log"
    for one in "${chain[@]}"; do
        { bounded 10 openssl x509 -in "$one" -noout -pubkey 2>>"$log" || true; } | tr -d '\n'
        echo
    done >"$stage/certificate.pub"
    grep -q . "$stage/certificate.pub" || fail "openssl cannot read '$cert' as a certificate (PEM or DER)"
    grep -qxF -e "$(tr -d '\n' <"$stage/key.pub")" "$stage/certificate.pub" ||
        fail "the key '$key' does not match the certificate '$cert' (their public keys differ): give the key that the certificate was made for"
    cat "${chain[@]}" >"$stage/chain.pem"
    if [ -n "$ca" ]; then
        pem "$ca" "$stage/root"
        [ -f "$stage/root/001.pem" ] || fail "openssl cannot read '$ca' as a certificate (PEM or DER)"
    fi

    # Signing takes under 0.01 s here (10 s bounds a machine under load);
    # with a time stamp, a server is asked over the network, which can take
    # long or hang: 30 s, below the limit of every test that runs this.
    sign=(osslsigncode sign -certs "$stage/chain.pem" -key "$key" -h sha256 -n "Keyvane" -in "$plugin")
    signed=("${sign[@]}" -out "$stage/Keyvane.FMX")
    limit=10
    if [ -n "$tsa" ]; then
        signed+=(-ts "$tsa")
        limit=30
    fi
    rm -f "$stage/Keyvane.FMX"
    if [ -n "${KEYVANE_SIGN_PASSWORD:-}" ]; then
        # -readpass takes a file: the same pipe as openssl's above.
        logged "osslsigncode sign" bounded "$limit" "${signed[@]}" \
            -readpass <(printf '%s' "$KEYVANE_SIGN_PASSWORD") && rc=0 || rc=$?
    else
        logged "osslsigncode sign" bounded "$limit" "${signed[@]}" && rc=0 || rc=$?
    fi
    if [ "$rc" -ne 0 ] && [ -n "$tsa" ] && timed_out "$rc"; then
        fail "the time-stamp server at '$tsa' did not answer within $limit s: try again later or another server, or sign without --timestamp"
    elif [ "$rc" -ne 0 ] && [ -n "$tsa" ] && [ "$rc" -ne 137 ]; then
        # Whether it signs without the time stamp tells the server's fault
        # from any other.
        if [ -n "${KEYVANE_SIGN_PASSWORD:-}" ]; then
            logged "osslsigncode sign, without -ts" bounded 10 "${sign[@]}" -out "$stage/untimed.FMX" \
                -readpass <(printf '%s' "$KEYVANE_SIGN_PASSWORD") && rc=0 || rc=$?
        else
            logged "osslsigncode sign, without -ts" bounded 10 "${sign[@]}" -out "$stage/untimed.FMX" &&
                rc=0 || rc=$?
        fi
        [ "$rc" -ne 0 ] ||
            fail "the time-stamp server at '$tsa' gave no time stamp: check the address and the network, or sign without --timestamp"
        fail "osslsigncode could not sign '$plugin': $(ended_how "$rc" "osslsigncode sign, without -ts" 10)"
    elif [ "$rc" -ne 0 ]; then
        fail "osslsigncode could not sign '$plugin': $(ended_how "$rc" "osslsigncode sign" "$limit")"
    fi
    if [ -z "$tsa" ]; then
        echo "package.sh: warning: no --timestamp: the signature stops verifying when the certificate expires" >&2
    fi
fi
# Modes and times of the entries as the commit has them, not the checkout.
for n in "${names[@]}"; do
    chmod 644 "$stage/$n"
    touch -d "@$epoch" "$stage/$n"
done
(cd "$stage" && printf '=== zip\n' && TZ=UTC zip -X -D -q "$pending/$name.zip" "${names[@]}") >>"$log" 2>&1 &&
    rc=0 || rc=$?
[ "$rc" -eq 0 ] && [ -f "$pending/$name.zip" ] || fail "zip could not make the package (exit $rc)"
# unzip, not cmake -E tar: in the C locale that unpacks nothing, and exits 0,
# from a zip whose path holds a letter outside ASCII.
logged "unzip" unzip -q "$pending/$name.zip" -d "$unpacked" && rc=0 || rc=$?
[ "$rc" -eq 0 ] || fail "unzip could not unpack the package it made (exit $rc)"
[ -f "$unpacked/Keyvane.FMX" ] || fail "the package holds no Keyvane.FMX"
(cd "$pending" && sha256sum "$name.zip") >"$pending/$name.zip.sha256"
(cd "$unpacked" && sha256sum Keyvane.FMX) >"$pending/$name.FMX.sha256"

kv_check "entry dates (the commit's, UTC)" \
    "$(for n in "${names[@]}"; do TZ=UTC date -d "@$epoch" +%Y%m%d.%H%M%S; done | tr '\n' ' ' | sed 's/ $//')" \
    "$(TZ=UTC unzip -Z -T "$pending/$name.zip" | awk '/^-/ {print $7}' | tr '\n' ' ' | sed 's/ $//')"
if [ -n "$cert" ]; then
    # The signature must hold as far as a root is at hand, and the file
    # under it must be the one built. osslsigncode verify takes its
    # certificates in PEM only; it fetches no revocation list here
    # (-ignore-cdp in kv_signature_verifies), which Windows checks.
    bundle=${SSL_CERT_FILE:-/etc/ssl/certs/ca-certificates.crt}
    top=${chain[${#chain[@]} - 1]}
    reach='' intact=''
    # against WHAT CERTS: seen, "yes" or "no: why", of a verification with
    # CERTS as the trust anchors; osslsigncode's output in verify.log and
    # the log.
    against() {
        rm -f "$stage/verify.log"
        seen=$(kv_signature_verifies "$2" "$unpacked/Keyvane.FMX" "$stage/verify.log")
        { echo "=== osslsigncode verify, against $1"; cat "$stage/verify.log"; } >>"$log"
    }
    if [ -n "$ca" ]; then
        reach="verified up to the root given by --ca, '$ca'"
        against "$ca" "$stage/root/001.pem"
    elif [ "$(subject "$top")" = "$(bounded 10 openssl x509 -in "$top" -noout -issuer -nameopt compat 2>>"$log" |
        sed 's/^issuer=//')" ]; then
        reach="verified up to its chain's own root, self-signed, in '$cert'"
        against "$cert" "$top"
    else
        # First the chain's top certificate, trusted here alone: whether
        # the file is the one signed and the chain's own certificates
        # signed it, not who vouches for the chain.
        bounded 10 openssl x509 -in "$top" -addtrust anyExtendedKeyUsage -out "$stage/top-trusted.pem" 2>>"$log" ||
            fail "openssl could not read the last certificate of '$cert'"
        why="no --ca ROOT, $(subject "$top") is not self-signed, and $([ -f "$bundle" ] &&
            echo "the system's CA bundle '$bundle' does not hold its root" || echo "there is no system CA bundle at '$bundle'")"
        reach="intact, made by its chain up to $(subject "$top")"
        intact="; the chain's root was not checked here ($why): a deployer checks it on Windows, in the file's Properties > Digital Signatures or by signtool verify /pa (docs/release.md)"
        against "the chain's top certificate" "$stage/top-trusted.pem"
        # Then as far as the system's CA bundle reaches: one without the
        # chain's root leaves osslsigncode no issuer for the chain's top.
        if [ "$seen" = yes ] && [ -f "$bundle" ]; then
            cp "$stage/verify.log" "$stage/verify-intact.log"
            against "the system's CA bundle" "$bundle"
            if [ "$seen" = yes ] || ! grep -qE 'unable to get (local )?issuer certificate' "$stage/verify.log"; then
                reach="verified up to a root in the system's CA bundle, '$bundle'" intact=''
            else
                cp "$stage/verify-intact.log" "$stage/verify.log"
                seen=yes
            fi
        fi
    fi
    # The signer, and the root that the verification reached, the first
    # of the chain that osslsigncode lists.
    signer=$(sed -nE 's/^[[:space:]]*Subject:[[:space:]]*//p' "$stage/verify.log" | head -n 1)
    root=$(sed -nE '/^Signing certificate chain verified using:/,/^Signature verification/ s/^[[:space:]]*Subject:[[:space:]]*//p' \
        "$stage/verify.log" | head -n 1)
    if [ "$seen" = yes ]; then
        echo "ok   signature of Keyvane.FMX: ${reach}${intact:-: ${root:-(no root named)}}"
    else
        echo "FAIL signature of Keyvane.FMX: $reach: $seen"
        kv_failed=1
    fi
    echo "     its signer: ${signer:-(not shown: the verification failed before it)}"
    # What a deployer can do again: take the signature off and compare
    # the file with the one built. Signing rewrites the header's checksum
    # field; osslsigncode 2.9 writes the build's value back, another tool
    # may leave the signed file's there.
    # It takes under 0.01 s here.
    logged "osslsigncode remove-signature" bounded 10 osslsigncode remove-signature \
        -in "$unpacked/Keyvane.FMX" -out "$stage/unsigned.FMX" && rc=0 || rc=$?
    [ "$rc" -eq 0 ] || fail "osslsigncode could not take the signature off the signed Keyvane.FMX: $(ended_how "$rc" "osslsigncode remove-signature" 10)"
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
[ "$kv_failed" -eq 0 ] || fail "the package $name.zip failed the checks above and was not put in '$out'"

# Into place, each file by a rename within the folder.
mv -f "$pending/$name.zip.sha256" "$zipsum"
mv -f "$pending/$name.FMX.sha256" "$pluginsum"
mv -f "$pending/$name.zip" "$zip"
rm -f "$log"
echo "Package: $zip"
echo "Checksum: $zipsum"
echo "Checksum of the Keyvane.FMX in it: $pluginsum"
# The figures a deployer computes again from the files received
# (sha256sum FILE, certutil -hashfile FILE SHA256).
echo "SHA-256 of $name.zip: $(cut -d' ' -f1 <"$zipsum")"
echo "SHA-256 of Keyvane.FMX in it$([ -z "$cert" ] || echo ', signed'): $(cut -d' ' -f1 <"$pluginsum")"
