#!/bin/sh
# zero-export-time.sh FILE.obj: sets the time stamp of the export directory
# in an object written by dlltool -e to zero. dlltool stamps it with the
# clock and has no option against that; a linked DLL takes the .edata
# section as it stands, so the stamp would make two builds differ.
set -eu
obj=$1
u16() { od -An -tu2 -j"$1" -N2 "$obj" | tr -d ' '; }
u32() { od -An -tu4 -j"$1" -N4 "$obj" | tr -d ' '; }
sections=$(u16 2)
optional=$(u16 16)
i=0
while [ "$i" -lt "$sections" ]; do
    header=$((20 + optional + 40 * i))
    name=$(dd if="$obj" bs=1 skip="$header" count=8 2>/dev/null | tr -d '\000')
    if [ "$name" = .edata ]; then
        # The directory's second field, after its four flag bytes.
        raw=$(u32 $((header + 20)))
        printf '\000\000\000\000' | dd of="$obj" bs=1 seek=$((raw + 4)) conv=notrunc 2>/dev/null
        exit 0
    fi
    i=$((i + 1))
done
echo "zero-export-time.sh: no .edata section in $obj" >&2
exit 1
