#!/usr/bin/env bash
# A package.sh run that fails after it made the zip (unzip failing, a
# signature check failing, the signature not coming off) exits 1 and
# leaves no zip, .sha256 or plug-in checksum file of its own: in an empty
# folder only the log that its last line names, and beside an earlier good
# package of the same name that package byte for byte as it was, and the
# log.
#   late_failure.sh BUILD_DIR VERSION_TEXT
set -euo pipefail
build=${1:?usage: late_failure.sh BUILD_DIR VERSION_TEXT}
version=${2:?usage: late_failure.sh BUILD_DIR VERSION_TEXT}
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# 0.2 s here.
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Keyvane late failure signer" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$work/key.pem" -out "$work/cert.pem" >"$work/openssl.log" 2>&1 ||
    { rc=$?; cat "$work/openssl.log"; echo "FAIL throwaway certificate: openssl exit $rc"; exit 1; }

# Stand-ins, first on PATH in a run that is to fail: each fails one call of
# its tool and hands the others to the real one. Their paths are written
# into them quoted for the shell (%q).
# standin TOOL CALL: bin-TOOL-CALL/TOOL, which exits 1 when its first
# argument is CALL ("*": every call).
standin() {
    local dir="$work/bin-$1-${2//\*/all}"
    mkdir -p "$dir"
    {
        echo '#!/usr/bin/env bash'
        printf 'case $1 in %s) echo "%s: a stand-in that fails" >&2; exit 1 ;; esac\n' "$2" "$1"
        printf 'exec %q "$@"\n' "$(command -v "$1")"
    } >"$dir/$1"
    chmod +x "$dir/$1"
    echo "$dir"
}

# files FOLDER: what FOLDER holds, hidden too, each file with its SHA-256.
files() {
    (cd "$1" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort | while IFS= read -r f; do
        if [ -f "$f" ]; then echo "$f $(sha256sum <"$f" | cut -d' ' -f1)"; else echo "$f (not a file)"; fi
    done)
}
# fails WHAT FOLDER BIN OPTION...: package.sh with BIN first on PATH, into
# FOLDER: its exit code and the end of its last line on stderr checked,
# and whether the log that line names is there; sets left to the files of
# FOLDER that are not that log.
fails() {
    local what=$1 folder=$2 bin=$3 rc=0 last named
    shift 3
    PATH="$bin:$PATH" "$KV_ROOT/scripts/package.sh" --in "$build" --out "$folder" "$@" \
        >"$work/out" 2>"$work/err" </dev/null || rc=$?
    last=$(tail -n 1 "$work/err")
    kv_check "$what: exit code" 1 "$rc"
    kv_check "$what: the last line says" "$expected" \
        "$([[ $last == *"$expected"* ]] && echo "$expected" || echo "$last")"
    named=$(sed -nE "s/.*; the log: '(.*)'\$/\\1/p" <<<"$last")
    kv_check "$what: the log it names is in the folder" "$folder/$name.log" \
        "$([ -n "$named" ] && [ -f "$named" ] && echo "$named" || echo "(none: $last)")"
    left=$(files "$folder" | grep -v "^$name\\.log " || true)
}

# Runs that fail late: the package, the stand-in tool, the call of it that
# fails, and the words of the last line.
while IFS='~' read -r what signed tool call expected; do
    options=()
    name=Keyvane-$version-win32
    if [ "$signed" = signed ]; then
        options=(--sign "$work/cert.pem" "$work/key.pem")
        name=$name-signed
    fi
    bin=$(standin "$tool" "$call")
    # Into an empty folder: only the log is left.
    fails "$what, into an empty folder" "$work/$what-empty" "$bin" "${options[@]}"
    kv_check "$what, into an empty folder: files left but the log" "" "$left"
    # Beside an earlier package made by the real tools: it stays as it was.
    # Its entries are dated otherwise, so that a package made again by the
    # failing run, the same bytes as ever, cannot pass for it.
    SOURCE_DATE_EPOCH=1600000000 "$KV_ROOT/scripts/package.sh" --in "$build" --out "$work/$what" "${options[@]}" \
        >"$work/good.log" 2>&1 || { cat "$work/good.log"; echo "FAIL $what: the earlier package was not made"; exit 1; }
    before=$(files "$work/$what")
    kv_check "$what: the earlier package's files" "$name.FMX.sha256 $name.zip $name.zip.sha256" \
        "$(cut -d' ' -f1 <<<"$before" | tr '\n' ' ' | sed 's/ $//')"
    fails "$what, beside an earlier package" "$work/$what" "$bin" "${options[@]}"
    kv_check "$what: the earlier package's files and their SHA-256 after the run" "$before" "$left"
done <<'CASES'
unzip-fails~unsigned~unzip~*~unzip could not unpack the package it made (exit 1)
unzip-fails-signed~signed~unzip~*~unzip could not unpack the package it made (exit 1)
signature-check-fails~signed~osslsigncode~verify~failed the checks above and was not put in
signature-stays-on~signed~osslsigncode~remove-signature~could not take the signature off the signed Keyvane.FMX
CASES
exit $kv_failed
