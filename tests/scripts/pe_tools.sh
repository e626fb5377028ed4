#!/usr/bin/env bash
# Checks the build's two byte-patching scripts on small files made here,
# against sums worked out by hand: cmake/pe-checksum.sh (16-bit words with
# their carries folded in, an odd last byte summed once as a word with a
# zero high byte, plus the length) and cmake/zero-export-time.sh (the
# export directory's stamp zeroed, and a file that ends too soon refused,
# unchanged, rather than patched at the wrong place).
#   pe_tools.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# zeros FILE SIZE: FILE of SIZE zero bytes.
zeros() { head -c "$2" /dev/zero >"$1"; }
# poke FILE OFFSET OCTAL...: writes the bytes at OFFSET.
poke() {
    local file=$1 at=$2 bytes=''
    shift 2
    for b in "$@"; do bytes+="\\$b"; done
    printf "$bytes" | dd of="$file" bs=1 seek="$at" conv=notrunc 2>/dev/null
}
# u32 FILE OFFSET: the little-endian word of 4 bytes at OFFSET.
u32() { od --endian=little -An -tu4 -j"$2" -N4 "$1" | tr -d ' '; }
# sum_of FILE: the checksum pe-checksum.sh writes at 88 (the PE header at 0:
# the word at 60 is zero).
sum_of() { "$KV_ROOT/cmake/pe-checksum.sh" "$1" && u32 "$1" 88; }

# 93 bytes: 0x01 at 0, 0x05 last (an odd byte: the word 0x0005), a stale
# checksum to be ignored: 1 + 5 + 93.
zeros "$work/odd" 93
poke "$work/odd" 0 001
poke "$work/odd" 92 005
poke "$work/odd" 88 377 377 377 377
kv_check "checksum, odd length" 99 "$(sum_of "$work/odd")"
# 94 bytes, 0x05 in the last byte: the word 0x0500, 1 + 1280 + 94.
zeros "$work/even" 94
poke "$work/even" 0 001
poke "$work/even" 93 005
kv_check "checksum, even length" 1375 "$(sum_of "$work/even")"
# Two words 0xffff: 0x1fffe folds to 0xffff, plus 92.
zeros "$work/carry" 92
poke "$work/carry" 0 377 377 377 377
kv_check "checksum, carry folded" 65627 "$(sum_of "$work/carry")"
kv_check "checksum field offset" 88 "$("$KV_ROOT/cmake/pe-checksum.sh" --offset "$work/carry")"
zeros "$work/short" 90
kv_check "checksum of a file that ends before the field" "refused" \
    "$("$KV_ROOT/cmake/pe-checksum.sh" "$work/short" 2>/dev/null && echo patched || echo refused)"
kv_check "file that ends before the field, size after" 90 "$(stat -c %s "$work/short")"

# An object with one section header (at 20, no optional header), .edata,
# whose data starts at 64: the stamp at 68 goes to zero, nothing else moves.
zeros "$work/exports.obj" 80
poke "$work/exports.obj" 2 001
poke "$work/exports.obj" 20 056 145 144 141 164 141      # ".edata"
poke "$work/exports.obj" 40 100                          # data at 64
poke "$work/exports.obj" 64 021 042 063 104 125 146 167 170
"$KV_ROOT/cmake/zero-export-time.sh" "$work/exports.obj"
kv_check "export directory flags kept" 1144201745 "$(u32 "$work/exports.obj" 64)"
kv_check "export directory stamp zeroed" 0 "$(u32 "$work/exports.obj" 68)"
# The same object cut inside the section header: refused, left as it was.
head -c 36 "$work/exports.obj" >"$work/cut.obj"
cp "$work/cut.obj" "$work/cut-before.obj"
kv_check "object cut inside its section header" "refused" \
    "$("$KV_ROOT/cmake/zero-export-time.sh" "$work/cut.obj" 2>/dev/null && echo patched || echo refused)"
kv_check "cut object unchanged" same "$(cmp -s "$work/cut.obj" "$work/cut-before.obj" && echo same || echo changed)"
# Its data said to lie past the end: refused too.
cp "$work/exports.obj" "$work/far.obj"
poke "$work/far.obj" 40 377 377
kv_check "object whose export data lies past its end" "refused" \
    "$("$KV_ROOT/cmake/zero-export-time.sh" "$work/far.obj" 2>/dev/null && echo patched || echo refused)"
exit $kv_failed
