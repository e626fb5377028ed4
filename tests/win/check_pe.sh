#!/usr/bin/env bash
# Reads the built plug-in's headers and fails unless it is a 32-bit DLL whose
# export table is named Keyvane.FMX, exports FMExternCallProc alone at
# ordinal 1, and imports only system DLLs.
set -euo pipefail
file=${1:?usage: check_pe.sh Keyvane.FMX}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
dump=$("$objdump" -p "$file")
fail=0
check() { # description, expected, seen
    if [ "$2" = "$3" ]; then
        echo "ok   $1: $3"
    else
        echo "FAIL $1: expected \"$2\", got \"$3\""
        fail=1
    fi
}

check "file format" "pei-i386" "$(sed -nE 's/.*file format (.*)$/\1/p' <<<"$dump" | head -n1)"
check "DLL characteristic" "yes" "$(grep -qE '^\s+DLL$' <<<"$dump" && echo yes || echo no)"
check "export table name" "Keyvane.FMX" "$(sed -nE 's/^Name[[:space:]]+[0-9a-f]+ (.*)$/\1/p' <<<"$dump" | head -n1)"
check "ordinal base" "1" "$(sed -nE 's/^Ordinal Base[[:space:]]+([0-9]+)/\1/p' <<<"$dump" | head -n1)"
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -nE 's/^\s+\[ *([0-9]+)\] (.*)$/\1 \2/p')
# The table lists each name with its index from the ordinal base.
check "exports (index name)" "0 FMExternCallProc" "$(tr '\n' ';' <<<"$exports" | sed 's/;$//')"
check "export address table entries" "00000001" "$(sed -nE 's/^\s+Export Address Table\s+([0-9a-f]+)$/\1/p' <<<"$dump" | head -n1)"

imports=$(sed -nE 's/^\s+DLL Name: (.*)$/\1/p' <<<"$dump" | tr 'a-z' 'A-Z' | sort)
while read -r dll; do
    [ -n "$dll" ] || continue
    case "$dll" in
        KERNEL32.DLL|USER32.DLL|GDI32.DLL|MSVCRT.DLL|ADVAPI32.DLL)
            echo "ok   import $dll" ;;
        *)  echo "FAIL import $dll is not a system DLL"; fail=1 ;;
    esac
done <<<"$imports"
for needed in KERNEL32.DLL USER32.DLL GDI32.DLL; do
    grep -qx "$needed" <<<"$imports" || { echo "FAIL $needed is not imported"; fail=1; }
done
exit $fail
