#!/usr/bin/env bash
# zero-export-time.sh FILE.obj: sets the time stamp of the export directory
# in an object written by dlltool -e to zero. dlltool stamps it with the
# clock and has no option against that; a linked DLL takes the .edata
# section as it stands, so the stamp would make two builds differ.
# Every field is read whole or the script fails: a read past the end of
# the file must not turn into a write at the wrong place.
set -euo pipefail
obj=$1
fail() {
    echo "zero-export-time.sh: $obj: $1" >&2
    exit 1
}
# dlltool exits 0 even when its assembler failed and wrote nothing.
[ -f "$obj" ] || fail "no such file: dlltool wrote no export table"
size=$(stat -c %s "$obj")
# field BYTES OFFSET: the unsigned little-endian field of BYTES at OFFSET.
field() {
    (($2 + $1 <= size)) || fail "ends before the $1-byte field at $2"
    local v
    v=$(od --endian=little -An -tu"$1" -j"$2" -N"$1" "$obj" | tr -d ' ')
    [[ $v =~ ^[0-9]+$ ]] || fail "no $1-byte field at $2"
    echo "$v"
}
sections=$(field 2 2)
optional=$(field 2 16)
i=0
while [ "$i" -lt "$sections" ]; do
    header=$((20 + optional + 40 * i))
    ((header + 40 <= size)) || fail "ends inside section header $i"
    name=$(dd if="$obj" bs=1 skip="$header" count=8 2>/dev/null | tr -d '\000')
    if [ "$name" = .edata ]; then
        # The directory's second field, after its four flag bytes.
        raw=$(field 4 $((header + 20)))
        ((raw + 8 <= size)) || fail "ends inside its export directory"
        printf '\000\000\000\000' | dd of="$obj" bs=1 seek=$((raw + 4)) conv=notrunc 2>/dev/null
        exit 0
    fi
    i=$((i + 1))
done
fail "no .edata section"
