#!/usr/bin/env bash
# Signs the plug-in with a throwaway certificate through the packaging
# script, which verifies the signature (a tampered copy must fail that
# verification), and loads the signed copy through the demo host: it must
# answer Kvan_Version and open a keypad that takes a key and closes. The
# key is kept encrypted: its password, given in KEYVANE_SIGN_PASSWORD,
# must open it (a wrong one fails the signing) and be on no process's
# command line while the package is made. The signed package goes beside
# an unsigned one, under a name and with a checksum file of its own,
# leaving the unsigned one as it was; signing with no time stamp warns;
# and the SHA-256 that each packaging prints are those of its zip and of
# the Keyvane.FMX in it.
#   signed_plugin_loads.sh BUILD_DIR VERSION_TEXT
set -euo pipefail
build=${1:?usage: signed_plugin_loads.sh BUILD_DIR VERSION_TEXT}
version=${2:?usage: signed_plugin_loads.sh BUILD_DIR VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"
kv_use_build "$build"

work=$(mktemp -d)
control='' scanner=''
# Ended by a signal too, the script ends its helpers on the way out.
kv_on_exit 'for p in $control $scanner; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"'

# A throwaway password, made here, that no command line holds by chance;
# openssl too takes it from the environment.
KEYVANE_SIGN_PASSWORD="kv-throwaway $(od -An -tx8 -N8 /dev/urandom | tr -d ' ') pass"
export KEYVANE_SIGN_PASSWORD
printf '%s\n' "$KEYVANE_SIGN_PASSWORD" >"$work/password"
kv_step "${KV_SECONDS[signed.key]}" "throwaway key and certificate" "$work/openssl.log" \
    openssl req -x509 -newkey rsa:2048 -passout env:KEYVANE_SIGN_PASSWORD -days 2 \
    -subj "/CN=Keyvane throwaway test signer" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/key.pem" -out "$work/cert.pem"
kv_check "throwaway key is kept encrypted" "yes" \
    "$(grep -q 'BEGIN ENCRYPTED PRIVATE KEY' "$work/key.pem" && echo yes || echo no)"

# on_a_command_line: the pids whose command line holds the password (grep
# reads it from a file, so that grep's own command line does not).
on_a_command_line() {
    { grep -lsaFf "$work/password" /proc/[0-9]*/cmdline || true; } | cut -d/ -f3 | tr '\n' ' '
}
# The scan must find a password where there is one: a process that has it
# among its arguments (it waits on a FIFO that nobody writes to, signed.hold
# seconds at most, so that it ends however this script ends).
mkfifo "$work/hold"
bash -c 'read -r -t "$2" _ <>"$1"' kv-control "$work/hold" "${KV_SECONDS[signed.hold]}" \
    "$KEYVANE_SIGN_PASSWORD" &
control=$!
control_seen() { [ "$(on_a_command_line)" = "$control " ]; }
kv_wait_until "${KV_SECONDS[signed.scan]}" control_seen || true
kv_check "scan of command lines finds a password that is on one" "$control " "$(on_a_command_line)"
kill "$control" 2>/dev/null || true
wait "$control" 2>/dev/null || true
control=''

# The unsigned package first, in the folder that the signed one goes to.
unsigned_zip=$work/package/Keyvane-$version-win32.zip
signed_zip=$work/package/Keyvane-$version-win32-signed.zip
kv_step "${KV_SECONDS[signed.unsigned]}" "unsigned package" "$work/unsigned.log" \
    "$KV_ROOT/scripts/package.sh" --in "$build" --out "$work/package" || exit 1
unsigned_sum=$(sha256sum <"$unsigned_zip" | cut -d' ' -f1)

# osslsigncode, first on PATH, counts the command lines that hold the
# password as it starts (its own arguments among them), then runs the real
# one; and this script scans them over and over until the package is made,
# the scanner stopping of itself once this script is gone, however it
# ended. Signing takes a second or so. The stand-in's paths are written
# into it quoted for the shell (%q), whatever characters they hold.
real_osslsigncode=$(command -v osslsigncode)
mkdir "$work/bin"
{
    echo '#!/usr/bin/env bash'
    printf '{ grep -lsaFf %q /proc/[0-9]*/cmdline || true; } | wc -l >>%q\n' \
        "$work/password" "$work/seen-as-it-started"
    printf 'exec %q "$@"\n' "$real_osslsigncode"
} >"$work/bin/osslsigncode"
chmod +x "$work/bin/osslsigncode"
: >"$work/seen-as-it-started"
: >"$work/seen-while-packaging"
(
    while [ ! -f "$work/packaged" ] && kv_alive $$; do
        on_a_command_line >>"$work/seen-while-packaging"
        echo >>"$work/scans"
    done
) &
scanner=$!
PATH="$work/bin:$PATH" kv_run_bounded "${KV_SECONDS[signed.package]}" "$work/package.log" \
    "$KV_ROOT/scripts/package.sh" \
    --in "$build" --out "$work/package" --sign "$work/cert.pem" "$work/key.pem"
touch "$work/packaged"
wait "$scanner" || true
scanner=''
if [ "$KV_RC" -ne 0 ]; then
    cat "$work/package.log"
    echo "FAIL signed package: package.sh $(kv_outcome)"
    exit 1
fi
starts=$(wc -l <"$work/seen-as-it-started")
kv_check "osslsigncode started while packaging (sign, verify, remove-signature)" "yes" \
    "$([ "$starts" -ge 3 ] && echo yes || echo "no: $starts")"
kv_check "command lines holding the password as each osslsigncode started" \
    "$(printf '0 %.0s' $(seq "$starts"))" "$(tr '\n' ' ' <"$work/seen-as-it-started")"
kv_check "pids with the password on their command line, $(wc -l <"$work/scans") scans while packaging" \
    "" "$(tr -d '\n' <"$work/seen-while-packaging")"
KEYVANE_SIGN_PASSWORD="not $KEYVANE_SIGN_PASSWORD" kv_run_bounded "${KV_SECONDS[signed.wrong]}" \
    "$work/wrong.log" \
    "$KV_ROOT/scripts/package.sh" --in "$build" --out "$work/wrong" --sign "$work/cert.pem" "$work/key.pem"
kv_check "signing with a wrong password (124: still running after $KV_RAN_FOR s)" "fails" \
    "$(case $KV_RC in 0) echo signs ;; 124) echo 124 ;; *) echo fails ;; esac)"

# package.sh verified the signature of what it packed, and named its signer.
kv_check "package.sh verified the signature" "yes" \
    "$(grep -qxF "ok   signature of Keyvane.FMX verifies against $work/cert.pem: yes" "$work/package.log" &&
        echo yes || echo no)"
kv_check "signature is by the throwaway signer" "yes" \
    "$(grep -qE '^     its signer: .*CN ?= ?Keyvane throwaway test signer' "$work/package.log" && echo yes || echo no)"
# Each package under its own name, with its own checksum file; the
# unsigned one as it was before the signed one was made beside it.
kv_check "packages in the folder" "Keyvane-$version-win32-signed.zip Keyvane-$version-win32.zip" \
    "$(cd "$work/package" && ls -- *.zip | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
for zip in "$unsigned_zip" "$signed_zip"; do
    kv_check "$(basename "$zip").sha256 is the checksum of $(basename "$zip")" \
        "$(cd "$work/package" && sha256sum "$(basename "$zip")" 2>&1)" "$(cat "$zip.sha256" 2>&1)"
done
kv_check "the unsigned package after signing" "$unsigned_sum" "$(sha256sum <"$unsigned_zip" | cut -d' ' -f1)"
# warnings LOG: the lines in LOG that warn of a signature with no time stamp.
warnings() {
    grep -cxF 'package.sh: warning: no --timestamp: the signature stops verifying when the certificate expires' \
        "$1" || true
}
kv_check "warnings of no time stamp: unsigned, signed without --timestamp" "0 1" \
    "$(warnings "$work/unsigned.log") $(warnings "$work/package.log")"
(cd "$work" && unzip -q "$signed_zip" Keyvane.FMX)
signed=$work/Keyvane.FMX
# printed LOG WHAT: the SHA-256 that the packaging in LOG printed for WHAT.
printed() { sed -nE "s/^SHA-256 of $2: ([0-9a-f]{64})\$/\1/p" "$1"; }
kv_check "printed SHA-256 of the unsigned zip" "$unsigned_sum" \
    "$(printed "$work/unsigned.log" "Keyvane-$version-win32\\.zip")"
kv_check "printed SHA-256 of its Keyvane.FMX, the one built" "$(sha256sum <"$build/bin/Keyvane.FMX" | cut -d' ' -f1)" \
    "$(printed "$work/unsigned.log" "Keyvane\\.FMX in it")"
kv_check "printed SHA-256 of the signed zip" "$(sha256sum <"$signed_zip" | cut -d' ' -f1)" \
    "$(printed "$work/package.log" "Keyvane-$version-win32-signed\\.zip")"
kv_check "printed SHA-256 of the signed Keyvane.FMX" "$(sha256sum <"$signed" | cut -d' ' -f1)" \
    "$(printed "$work/package.log" "Keyvane\\.FMX in it, signed")"
# The file under the signature is the one built, as a deployer finds with
# osslsigncode remove-signature and cmp.
kv_check "package.sh compared the file under the signature with the one built" "yes" \
    "$(grep -qE '^ok   Keyvane\.FMX, its signature removed, against the one built \(cmp\): identical' \
        "$work/package.log" && echo yes || echo no)"
kv_check "signed file differs from the unsigned one" "yes" \
    "$(cmp -s "$signed" "$build/bin/Keyvane.FMX" && echo no || echo yes)"
# A tampered copy must fail the same verification, or the check proves nothing.
cp "$signed" "$work/tampered.FMX"
printf 'X' | dd of="$work/tampered.FMX" bs=1 seek=1100 conv=notrunc 2>/dev/null
tampered=$(kv_signature_verifies "$work/cert.pem" "$work/tampered.FMX" "$work/tampered.log")
case $tampered in "no: osslsigncode verify still running"*) ;; no:*) tampered=no ;; esac
kv_check "tampered copy fails verification" "no" "$tampered"

demo=("$KV_WINE" "$build/bin/keyvane-demo.exe" --plugin "$(kv_winpath "$signed")" --keys "7 ESC")
# Under CTest the run already has a display; on its own it makes one. The
# demo takes about a second; one that faults ends at once (exit code 3).
if [ -n "${DISPLAY:-}" ]; then
    WINEPREFIX=$KV_WINEPREFIX kv_run_bounded "${KV_SECONDS[signed.demo]}" "$work/demo.log" "${demo[@]}"
else
    WINEPREFIX=$KV_WINEPREFIX kv_run_bounded "${KV_SECONDS[signed.demo]}" "$work/demo.log" \
        "$KV_HEADLESS" "${demo[@]}"
fi
log=$(tr -d '\r' <"$work/demo.log")
kv_check "demo exit code (124: still running after $KV_RAN_FOR s)" 0 "$KV_RC"
kv_check "signed plug-in answers Kvan_Version" "\"$version\"" \
    "$(sed -nE 's/^Kvan_Version +-> ("[^"]*").*/\1/p' <<<"$log")"
kv_check "keypad of the signed plug-in took key 7" "\"7\"" \
    "$(sed -nE 's/^ +key 7 +-> display ("[^"]*").*/\1/p' <<<"$log" | head -n1)"
kv_check "keypad closed by ESC, answering empty text" "\"\"" \
    "$(sed -nE 's/^Kvan_Numpad +-> ("[^"]*").*/\1/p' <<<"$log")"
[ $kv_failed -eq 0 ] || { echo "demo output, last lines:"; tail -n 20 <<<"$log"; }
exit $kv_failed
