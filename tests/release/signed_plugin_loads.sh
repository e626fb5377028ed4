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
# the SHA-256 that each packaging prints are those of its zip and of the
# Keyvane.FMX in it, and the plug-in's checksum file beside each zip passes
# sha256sum -c beside that package's Keyvane.FMX, and fails beside the
# other's. A signing that cannot be done (a key that is not the
# certificate's, an encrypted key with no password or a wrong one, a
# time-stamp server out of reach) ends in one line on stderr, package.sh's
# own, that tells that fault by what sets it apart from the others, with
# no OpenSSL errors in its place, and every path it prints there after the
# run.
#   signed_plugin_loads.sh BUILD_DIR VERSION_TEXT
set -euo pipefail
build=${1:?usage: signed_plugin_loads.sh BUILD_DIR VERSION_TEXT}
version=${2:?usage: signed_plugin_loads.sh BUILD_DIR VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"
kv_use_build "$build"

work=$(mktemp -d)
control='' scanner=''
# Ended by a signal too, the script ends its helpers on the way out.
trap 'for p in $control $scanner; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A throwaway password, made here, that no command line holds by chance;
# openssl too takes it from the environment.
KEYVANE_SIGN_PASSWORD="kv-throwaway $(od -An -tx8 -N8 /dev/urandom | tr -d ' ') pass"
export KEYVANE_SIGN_PASSWORD
printf '%s\n' "$KEYVANE_SIGN_PASSWORD" >"$work/password"

# Each key takes 0.2 s here.
openssl req -x509 -newkey rsa:2048 -passout env:KEYVANE_SIGN_PASSWORD -days 2 \
    -subj "/CN=Keyvane throwaway test signer" -addext "extendedKeyUsage=codeSigning" \
    -keyout "$work/key.pem" -out "$work/cert.pem" >"$work/openssl.log" 2>&1 &&
    openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 \
        -out "$work/other-key.pem" >>"$work/openssl.log" 2>&1 ||
    { rc=$?; cat "$work/openssl.log"; echo "FAIL throwaway keys and certificate: openssl exit $rc"; exit 1; }
kv_check "throwaway key is kept encrypted" "yes" \
    "$(grep -q 'BEGIN ENCRYPTED PRIVATE KEY' "$work/key.pem" && echo yes || echo no)"

# on_a_command_line: the pids whose command line holds the password (grep
# reads it from a file, so that grep's own command line does not).
on_a_command_line() {
    { grep -lsaFf "$work/password" /proc/[0-9]*/cmdline || true; } | cut -d/ -f3 | tr '\n' ' '
}
# The scan must find a password where there is one: a process that has it
# among its arguments (it waits on a FIFO that nobody writes to, 20 seconds
# at most, so that it ends however this script ends). It is seen at once;
# the scan gives up after 10 s.
mkfifo "$work/hold"
bash -c 'read -r -t "$2" _ <>"$1"' kv-control "$work/hold" 20 "$KEYVANE_SIGN_PASSWORD" &
control=$!
for ((i = 0; i < 200; i++)); do
    [ "$(on_a_command_line)" != "$control " ] || break
    sleep 0.05
done
kv_check "scan of command lines finds a password that is on one" "$control " "$(on_a_command_line)"
kill "$control" 2>/dev/null || true
wait "$control" 2>/dev/null || true
control=''

# The unsigned package first, in the folder that the signed one goes to.
unsigned_zip=$work/package/Keyvane-$version-win32.zip
signed_zip=$work/package/Keyvane-$version-win32-signed.zip
# package.sh takes 0.15 s here, signing included.
"$KV_ROOT/scripts/package.sh" --in "$build" --out "$work/package" >"$work/unsigned.log" 2>&1 ||
    { rc=$?; cat "$work/unsigned.log"; echo "FAIL unsigned package: package.sh $(kv_status_said "$rc")"; exit 1; }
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
    while [ ! -f "$work/packaged" ] && kill -0 $$ 2>/dev/null; do
        on_a_command_line >>"$work/seen-while-packaging"
        echo >>"$work/scans"
    done
) &
scanner=$!
PATH="$work/bin:$PATH" "$KV_ROOT/scripts/package.sh" \
    --in "$build" --out "$work/package" --sign "$work/cert.pem" "$work/key.pem" >"$work/package.log" 2>&1 &&
    rc=0 || rc=$?
touch "$work/packaged"
wait "$scanner" || true
scanner=''
if [ "$rc" -ne 0 ]; then
    cat "$work/package.log"
    echo "FAIL signed package: package.sh $(kv_status_said "$rc")"
    exit 1
fi
starts=$(wc -l <"$work/seen-as-it-started")
kv_check "osslsigncode started while packaging (sign, verify, remove-signature)" "yes" \
    "$([ "$starts" -ge 3 ] && echo yes || echo "no: $starts")"
kv_check "command lines holding the password as each osslsigncode started" \
    "$(printf '0 %.0s' $(seq "$starts"))" "$(tr '\n' ' ' <"$work/seen-as-it-started")"
kv_check "pids with the password on their command line, $(wc -l <"$work/scans") scans while packaging" \
    "" "$(tr -d '\n' <"$work/seen-while-packaging")"

# missing_paths LOG: what LOG shows of the paths package.sh printed in the
# temporary folder (where this script's files are, and where package.sh's
# own temporary ones would be): "" when there are some and each is there
# after the run, else which are not. A path is the folder's, whatever
# characters it holds, and then the plain characters of the names made in
# it.
missing_paths() {
    local tmp=${TMPDIR:-/tmp} line rest path paths=0 missing=''
    tmp=${tmp%/}
    while IFS= read -r line; do
        rest=$line
        while [[ $rest == *"$tmp/"* ]]; do
            rest=${rest#*"$tmp/"}
            path=$tmp/${rest%%[!A-Za-z0-9._/+-]*}
            path=${path%.}
            paths=$((paths + 1))
            [ -e "$path" ] || missing+="$path is missing; "
        done
    done <"$1"
    [ "$paths" -gt 0 ] || missing="no path printed"
    echo "$missing"
}
# Signings that cannot be done: the password given as the signed package
# had it, none or a wrong one; the key and the time-stamp server; what the
# last line must name (KEY and CERT stand for their paths); and the words
# that tell this fault from the others, which no other case's line may
# hold. The time-stamp server is a closed port of this machine, which
# refuses at once.
cases=$(
    cat <<'CASES'
key-not-the-certificates~given~other-key.pem~-~KEY CERT~does not match the certificate
encrypted-key-no-password~none~key.pem~-~KEY KEYVANE_SIGN_PASSWORD~is encrypted and no password was given
encrypted-key-wrong-password~wrong~key.pem~-~KEY KEYVANE_SIGN_PASSWORD~password in KEYVANE_SIGN_PASSWORD does not open
time-stamp-server-out-of-reach~given~key.pem~http://127.0.0.1:9/~http://127.0.0.1:9/~gave no time stamp
CASES
)
while IFS='~' read -r what password key tsa named _; do
    key=$work/$key
    options=(--in "$build" --out "$work/$what" --sign "$work/cert.pem" "$key")
    [ "$tsa" = - ] || options+=(--timestamp "$tsa")
    (
        case $password in
            none) unset KEYVANE_SIGN_PASSWORD ;;
            wrong) KEYVANE_SIGN_PASSWORD="not $KEYVANE_SIGN_PASSWORD" ;;
        esac
        # 0.15 s here; with a time stamp, package.sh itself waits 30 s at
        # most for the server. Its input is none: a prompt for a pass
        # phrase would read this table.
        exec "$KV_ROOT/scripts/package.sh" "${options[@]}"
    ) </dev/null >"$work/$what.log" 2>"$work/$what.err" && rc=0 || rc=$?
    last=$(tail -n 1 "$work/$what.err")
    kv_check "$what: exit code" 1 "$rc"
    kv_check "$what: lines on stderr (the failure's alone, no warning of no time stamp)" "1: $last" \
        "$(wc -l <"$work/$what.err"): $(head -n 1 "$work/$what.err")"
    kv_check "$what: last line is package.sh's" "package.sh:" "${last%%:*}:"
    for word in $named; do
        case $word in KEY) word=$key ;; CERT) word=$work/cert.pem ;; esac
        kv_check "$what: last line names $word" "yes" "$([[ $last == *"$word"* ]] && echo yes || echo "no: $last")"
    done
    while IFS='~' read -r other _ _ _ _ words; do
        if [ "$other" = "$what" ]; then
            kv_check "$what: last line says \"$words\"" yes "$([[ $last == *"$words"* ]] && echo yes || echo "no: $last")"
        else
            kv_check "$what: last line says \"$words\" ($other)" no "$([[ $last == *"$words"* ]] && echo "yes: $last" || echo no)"
        fi
    done <<<"$cases"
    kv_check "$what: lines of OpenSSL's errors or of a prompt among package.sh's" 0 \
        "$(cat "$work/$what.log" "$work/$what.err" | grep -ciE ':error:|pass ?phrase' || true)"
    kv_check "$what: paths printed that are not there after the run" "" \
        "$(missing_paths <(cat "$work/$what.log" "$work/$what.err"))"
    kv_check "$what: log named on the last line" "yes" \
        "$([[ $last == *"; the log: '$work/$what/Keyvane-$version-win32-signed.log'" ]] && echo yes || echo "no: $last")"
    kv_check "$what: files in its package folder" "Keyvane-$version-win32-signed.log" \
        "$(cd "$work/$what" && ls -A | tr '\n' ' ' | sed 's/ $//')"
done <<<"$cases"

# package.sh verified the signature of what it packed, and named its signer.
kv_check "package.sh verified the signature up to the self-signed certificate" "yes" \
    "$(grep -qxF "ok   signature of Keyvane.FMX: verified up to its chain's own root, self-signed, in '$work/cert.pem': /CN=Keyvane throwaway test signer" \
        "$work/package.log" && echo yes || echo "no: $(grep signature "$work/package.log")")"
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
kv_check "checksum files in the folder" \
    "Keyvane-$version-win32-signed.FMX.sha256 Keyvane-$version-win32-signed.zip.sha256 Keyvane-$version-win32.FMX.sha256 Keyvane-$version-win32.zip.sha256" \
    "$(cd "$work/package" && ls -- *.sha256 | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')"
# warnings LOG: the lines in LOG that warn of a signature with no time stamp.
warnings() {
    grep -cxF 'package.sh: warning: no --timestamp: the signature stops verifying when the certificate expires' \
        "$1" || true
}
kv_check "warnings of no time stamp: unsigned, signed without --timestamp" "0 1" \
    "$(warnings "$work/unsigned.log") $(warnings "$work/package.log")"
(cd "$work" && unzip -q "$signed_zip" Keyvane.FMX)
signed=$work/Keyvane.FMX
# The plug-in's checksum file of each package, as a deployer runs it in a
# folder with that package's Keyvane.FMX: it passes, and fails with the
# other package's file there.
mkdir "$work/built" "$work/signed"
cp "$build/bin/Keyvane.FMX" "$work/built/"
cp "$signed" "$work/signed/"
for pair in "built Keyvane-$version-win32 OK" "signed Keyvane-$version-win32-signed OK" \
    "signed Keyvane-$version-win32 FAILED" "built Keyvane-$version-win32-signed FAILED"; do
    read -r folder package expected <<<"$pair"
    kv_check "sha256sum -c $package.FMX.sha256 beside the $folder Keyvane.FMX" "Keyvane.FMX: $expected" \
        "$(cd "$work/$folder" && sha256sum -c "$work/package/$package.FMX.sha256" 2>/dev/null | head -n 1)"
done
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
# demo takes about a second; one that faults ends at once (exit code 3),
# and a keypad that never closes is ended by the keypad driver's limit.
[ -n "${DISPLAY:-}" ] || demo=("$KV_HEADLESS" "${demo[@]}")
WINEPREFIX=$KV_WINEPREFIX "${demo[@]}" >"$work/demo.log" 2>&1 && rc=0 || rc=$?
log=$(tr -d '\r' <"$work/demo.log")
kv_check "demo's exit" "$(kv_host_status_said 0)" "$(kv_host_status_said "$rc")"
kv_check "signed plug-in answers Kvan_Version" "\"$version\"" \
    "$(sed -nE 's/^Kvan_Version +-> ("[^"]*").*/\1/p' <<<"$log")"
kv_check "keypad of the signed plug-in took key 7" "\"7\"" \
    "$(sed -nE 's/^ +key 7 +-> display ("[^"]*").*/\1/p' <<<"$log" | head -n1)"
kv_check "keypad closed by ESC, answering empty text" "\"\"" \
    "$(sed -nE 's/^Kvan_Numpad +-> ("[^"]*").*/\1/p' <<<"$log")"
[ $kv_failed -eq 0 ] || { echo "demo output, last lines:"; tail -n 20 <<<"$log"; }
exit $kv_failed
