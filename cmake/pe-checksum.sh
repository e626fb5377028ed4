#!/usr/bin/env bash
# pe-checksum.sh FILE: writes the PE header checksum of FILE into its
# header, as GNU ld does of its own accord and lld does not. The sum runs
# over the file's 16-bit words with the checksum field taken as zero, with
# the carries folded back in, plus the file's length.
# pe-checksum.sh --offset FILE: prints where that field is in FILE.
set -euo pipefail
offset_only=
if [ "$1" = --offset ]; then
    offset_only=1
    shift
fi
file=$1
# The PE header starts where the word at 60 says; the checksum is 88 bytes in.
pe=$(od --endian=little -An -tu4 -j60 -N4 "$file" | tr -d ' ')
[[ $pe =~ ^[0-9]+$ ]] || { echo "pe-checksum.sh: $file has no DOS header" >&2; exit 1; }
at=$((pe + 88))
size=$(stat -c %s "$file")
((at + 4 <= size)) || { echo "pe-checksum.sh: $file ends before its PE header's checksum" >&2; exit 1; }
if [ -n "$offset_only" ]; then
    echo "$at"
    exit 0
fi
printf '\000\000\000\000' | dd of="$file" bs=1 seek="$at" conv=notrunc 2>/dev/null
# The words are little-endian; od pads an odd last byte with a zero high
# byte, so that byte is summed once, as a word of its own.
words=$(od --endian=little -An -tu2 -v "$file")
sum=0
for w in $words; do
    sum=$((sum + w))
    sum=$(((sum & 0xffff) + (sum >> 16)))
done
sum=$((sum + size))
printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((sum & 255)) $((sum >> 8 & 255)) $((sum >> 16 & 255)) $((sum >> 24 & 255)))" |
    dd of="$file" bs=1 seek="$at" conv=notrunc 2>/dev/null
