#!/usr/bin/env bash
# Signs the package as a bought certificate does it: a leaf under an intermediate under a root, the
# certificate file holding the leaf and the intermediate but not the root. package.sh verifies up
# to the root given by --ca (PEM or DER), or up to one in the system's CA bundle (SSL_CERT_FILE
# here), and with neither finds the signature intact, names the chain's top and says that the
# root was not checked; a --ca of another root fails. osslsigncode verify -CAfile ROOT passes on
# the Keyvane.FMX in each signed zip, whose signature carries the chain. One certificate in DER
# signs too. A signing tool that
# damages the file it signs fails package.sh's check in every one of its ways to verify, the
# self-signed certificate's among them, and leaves no package.
#   signed_chain.sh BUILD_DIR VERSION_TEXT
set -euo pipefail
build=${1:?usage: signed_chain.sh BUILD_DIR VERSION_TEXT}
version=${2:?usage: signed_chain.sh BUILD_DIR VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# issue NAME SUBJECT ISSUER EXTENSIONS: NAME.pem and NAME-key.pem, a
# certificate for two days signed by ISSUER's key ("self": its own).
# Each takes 0.2 s here.
issue() {
    local name=$1 subject=$2 issuer=$3 extensions=$4
    printf '%s\n' "$extensions" | tr ';' '\n' >"$name.ext"
    openssl req -new -newkey rsa:2048 -nodes -subj "$subject" \
        -keyout "$name-key.pem" -out "$name.csr" >>openssl.log 2>&1
    if [ "$issuer" = self ]; then
        openssl x509 -req -in "$name.csr" -signkey "$name-key.pem" -days 2 \
            -extfile "$name.ext" -out "$name.pem" >>openssl.log 2>&1
    else
        openssl x509 -req -in "$name.csr" -CA "$issuer.pem" -CAkey "$issuer-key.pem" \
            -CAcreateserial -days 2 -extfile "$name.ext" -out "$name.pem" >>openssl.log 2>&1
    fi
}
ca='basicConstraints=critical,CA:true;keyUsage=critical,keyCertSign,cRLSign'
signer='basicConstraints=CA:false;keyUsage=critical,digitalSignature;extendedKeyUsage=codeSigning'
{
    issue root "/CN=Keyvane test root" self "$ca" &&
        issue intermediate "/CN=Keyvane test intermediate" root "$ca" &&
        issue leaf "/CN=Keyvane test leaf" intermediate "$signer" &&
        issue stranger "/CN=Keyvane test stranger" self "$ca" &&
        issue alone "/CN=Keyvane test self-signed" self "$signer" &&
        openssl x509 -in root.pem -outform DER -out root.der >>openssl.log 2>&1 &&
        openssl x509 -in alone.pem -outform DER -out alone.der >>openssl.log 2>&1
} || { rc=$?; cat openssl.log; echo "FAIL test certificates: openssl exit $rc"; exit 1; }
cat leaf.pem intermediate.pem >chain.pem
kv_check "the chain: leaf under intermediate under root (openssl verify)" "chain.pem: OK" \
    "$(openssl verify -CAfile root.pem -untrusted intermediate.pem leaf.pem 2>&1 | sed 's/^leaf/chain/')"

# pack FOLDER BUNDLE OPTION...: package.sh signing into FOLDER, the
# system's CA bundle BUNDLE; its exit code in rc, stdout and stderr in
# FOLDER.out and FOLDER.err. 0.3 s here.
pack() {
    local folder=$1 bundle=$2
    shift 2
    rc=0
    SSL_CERT_FILE=$bundle "$KV_ROOT/scripts/package.sh" --in "$build" --out "$folder" \
        "$@" >"$folder.out" 2>"$folder.err" </dev/null || rc=$?
}
signed_name=Keyvane-$version-win32-signed
# Ways to verify: the options, the system's CA bundle, the exit code, and
# the start of the line that says how far the signature was verified
# (BUNDLE stands for its path).
while IFS='~' read -r what options bundle code says; do
    read -ra options <<<"$options"
    pack "$work/$what" "$work/$bundle" --sign chain.pem leaf-key.pem "${options[@]}"
    says=${says//BUNDLE/$work/$bundle}
    kv_check "$what: exit code" "$code" "$rc"
    kv_check "$what: how far it verified" "$says" \
        "$(grep -F "signature of Keyvane.FMX" "$what.out" | cut -c1-${#says} || echo "(no line)")"
    kv_check "$what: its signer" "     its signer: /CN=Keyvane test leaf" "$(grep -F 'its signer:' "$what.out")"
    if [ "$code" -ne 0 ]; then
        kv_check "$what: files left in its folder" "$signed_name.log" "$(ls -A "$what" | tr '\n' ' ' | sed 's/ $//')"
        continue
    fi
    # What a deployer runs: the root alone, so the intermediate must come
    # from the signature.
    mkdir "$what.unpacked"
    unzip -q "$what/$signed_name.zip" Keyvane.FMX -d "$what.unpacked"
    osslsigncode verify -CAfile root.pem -in "$what.unpacked/Keyvane.FMX" >"$what.verify" 2>&1 &&
        rc=0 || rc=$?
    kv_check "$what: osslsigncode verify -CAfile root.pem: exit code, verdict" "0 Signature verification: ok" \
        "$rc $(grep -m1 '^Signature verification' "$what.verify")"
done <<'WAYS'
root-by-ca~--ca root.pem~stranger.pem~0~ok   signature of Keyvane.FMX: verified up to the root given by --ca, 'root.pem': /CN=Keyvane test root
root-by-ca-in-der~--ca root.der~stranger.pem~0~ok   signature of Keyvane.FMX: verified up to the root given by --ca, 'root.der': /CN=Keyvane test root
root-in-the-bundle~~root.pem~0~ok   signature of Keyvane.FMX: verified up to a root in the system's CA bundle, 'BUNDLE': /CN=Keyvane test root
no-root-at-hand~~stranger.pem~0~ok   signature of Keyvane.FMX: intact, made by its chain up to /CN=Keyvane test intermediate; the chain's root was not checked here
another-root-by-ca~--ca stranger.pem~root.pem~1~FAIL signature of Keyvane.FMX: verified up to the root given by --ca, 'stranger.pem': no:
WAYS
kv_check "no-root-at-hand: where a deployer checks the root" yes \
    "$(grep -qF "a deployer checks it on Windows, in the file's Properties > Digital Signatures or by signtool verify /pa" \
        no-root-at-hand.out && echo yes || echo no)"
# One certificate in DER, self-signed, signs as its PEM does.
pack "$work/der" "$work/stranger.pem" --sign alone.der alone-key.pem
kv_check "one self-signed certificate in DER: exit code, how far it verified" \
    "0 ok   signature of Keyvane.FMX: verified up to its chain's own root, self-signed, in 'alone.der': /CN=Keyvane test self-signed" \
    "$rc $(grep -F "signature of Keyvane.FMX" der.out || echo "(no line)")"

# osslsigncode, first on PATH, signs and then changes a byte of the code
# it signed: a verification in every way above must see it (without --ca
# or a self-signed root, the chain's own is checked first, and fails). The
# stand-in's paths are written into it quoted for the shell (%q).
mkdir bin
{
    echo '#!/usr/bin/env bash'
    printf '%q "$@" || exit\n' "$(command -v osslsigncode)"
    echo '[ "$1" = sign ] || exit 0'
    echo 'while [ "$1" != -out ]; do shift; done'
    echo "printf X | dd of=\"\$2\" bs=1 seek=1100 conv=notrunc 2>/dev/null"
} >bin/osslsigncode
chmod +x bin/osslsigncode
while IFS='~' read -r what options bundle reach; do
    read -ra options <<<"$options"
    PATH="$work/bin:$PATH" pack "$work/damaged-$what" "$work/$bundle" "${options[@]}"
    kv_check "damaged by its signing, $what: exit code, verdict" "1 FAIL signature of Keyvane.FMX: $reach" \
        "$rc $(grep -o "^FAIL signature of Keyvane.FMX: [^:(]*" "damaged-$what.out" || echo "(no failed line)")"
    kv_check "damaged by its signing, $what: files left in its folder" "$signed_name.log" \
        "$(ls -A "damaged-$what" | tr '\n' ' ' | sed 's/ $//')"
done <<'WAYS'
self-signed~--sign alone.pem alone-key.pem~stranger.pem~verified up to its chain's own root, self-signed, in 'alone.pem'
root-by-ca~--sign chain.pem leaf-key.pem --ca root.pem~stranger.pem~verified up to the root given by --ca, 'root.pem'
root-in-the-bundle~--sign chain.pem leaf-key.pem~root.pem~intact, made by its chain up to /CN=Keyvane test intermediate
no-root-at-hand~--sign chain.pem leaf-key.pem~stranger.pem~intact, made by its chain up to /CN=Keyvane test intermediate
WAYS
[ "$kv_failed" -eq 0 ] || for f in *.out *.err; do echo "--- $f"; cat "$f"; done
exit $kv_failed
