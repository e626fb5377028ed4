#!/usr/bin/env bash
# Signs the plug-in with a throwaway certificate through the packaging
# script, verifies the signature, and loads the signed copy through the
# demo host: it must answer Kvan_Version and open a keypad that takes a key
# and closes.
#   signed.sh BUILD_DIR VERSION_TEXT
set -euo pipefail
build=${1:?usage: signed.sh BUILD_DIR VERSION_TEXT}
version=${2:?usage: signed.sh BUILD_DIR VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"
kv_use_build "$build"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Keyvane throwaway test signer" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null
"$KV_ROOT/scripts/package.sh" --in "$build" --out "$work/package" --sign "$work/cert.pem" "$work/key.pem" \
    >"$work/package.log" 2>&1 || { cat "$work/package.log"; echo "FAIL signed package"; exit 1; }
(cd "$work" && cmake -E tar xf package/*.zip Keyvane.FMX)
signed=$work/Keyvane.FMX

kv_check "signed file carries a signature" "yes" \
    "$(osslsigncode verify -CAfile "$work/cert.pem" -in "$signed" >"$work/verify.log" 2>&1 && echo yes || echo no)"
kv_check "signature is by the throwaway signer" "yes" \
    "$(grep -q 'Keyvane throwaway test signer' "$work/verify.log" && echo yes || echo no)"
kv_check "signed file differs from the unsigned one" "yes" \
    "$(cmp -s "$signed" "$build/bin/Keyvane.FMX" && echo no || echo yes)"
# A tampered copy must fail the same verification, or the check proves nothing.
cp "$signed" "$work/tampered.FMX"
printf 'X' | dd of="$work/tampered.FMX" bs=1 seek=1100 conv=notrunc 2>/dev/null
kv_check "tampered copy fails verification" "fails" \
    "$(osslsigncode verify -CAfile "$work/cert.pem" -in "$work/tampered.FMX" >/dev/null 2>&1 && echo passes || echo fails)"

demo=("$KV_WINE" "$build/bin/keyvane-demo.exe" --plugin "$(kv_winpath "$signed")" --keys "7 ESC")
# Under CTest the run already has a display; on its own it makes one. The
# demo takes about a second; one that faults ends at once (exit code 3).
if [ -n "${DISPLAY:-}" ]; then
    WINEPREFIX=$KV_WINEPREFIX kv_run_bounded 30 "$work/demo.log" "${demo[@]}"
else
    kv_run_bounded 30 "$work/demo.log" kv_headless "${demo[@]}"
fi
log=$(tr -d '\r' <"$work/demo.log")
kv_check "demo exit code (124: still running after 30 s)" 0 "$KV_RC"
kv_check "signed plug-in answers Kvan_Version" "\"$version\"" \
    "$(sed -nE 's/^Kvan_Version +-> ("[^"]*").*/\1/p' <<<"$log")"
kv_check "keypad of the signed plug-in took key 7" "\"7\"" \
    "$(sed -nE 's/^ +key 7 +-> display ("[^"]*").*/\1/p' <<<"$log" | head -n1)"
kv_check "keypad closed by ESC, answering empty text" "\"\"" \
    "$(sed -nE 's/^Kvan_Numpad +-> ("[^"]*").*/\1/p' <<<"$log")"
[ $kv_failed -eq 0 ] || { echo "demo output, last lines:"; tail -n 20 <<<"$log"; }
exit $kv_failed
