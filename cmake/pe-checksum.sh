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
pe=$(od -An -tu4 -j60 -N4 "$file" | tr -d ' ')
at=$((pe + 88))
if [ -n "$offset_only" ]; then
    echo "$at"
    exit 0
fi
size=$(stat -c %s "$file")
printf '\000\000\000\000' | dd of="$file" bs=1 seek="$at" conv=notrunc 2>/dev/null
sum=0
for w in $(od -An -tu2 -v "$file"); do
    sum=$((sum + w))
    sum=$(((sum & 0xffff) + (sum >> 16)))
done
# An odd last byte counts as a word of its own.
if ((size % 2)); then
    sum=$((sum + $(od -An -tu1 -j $((size - 1)) -N1 "$file")))
    sum=$(((sum & 0xffff) + (sum >> 16)))
fi
sum=$((sum + size))
printf "$(printf '\\%03o\\%03o\\%03o\\%03o' $((sum & 255)) $((sum >> 8 & 255)) $((sum >> 16 & 255)) $((sum >> 24 & 255)))" |
    dd of="$file" bs=1 seek="$at" conv=notrunc 2>/dev/null
