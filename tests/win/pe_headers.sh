#!/usr/bin/env bash
# Reads a built plug-in's headers and tables and checks each field it
# states below: a 32-bit DLL with the plug-in's one export, only the
# imports its code calls, a hardened header written alike by every build,
# and resources exactly those recorded (decoded one field a line by
# resources.py, which names each field that differs).
#   pe_headers.sh FILE [--version A.B.C.D] [--max-size BYTES] [--resources EXPECTED]
#                    [--runtime OBJECT]
#   pe_headers.sh FILE --record-resources EXPECTED   (write the expectation)
# --version is the version the resource's FILEVERSION must carry; the
# header's image version is its first two numbers. --runtime is the object
# file of the DLL's own memory and string functions, which must call
# nothing (a compiler that made a copy loop into a call of memcpy would make
# memcpy call itself).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
file=${1:?usage: pe_headers.sh FILE [--version A.B.C.D] [--max-size BYTES] [--resources EXPECTED]}
shift
version='' maxsize='' resources='' record='' runtime=''
while [ $# -gt 0 ]; do
    case $1 in
        --version) version=$2; shift 2 ;;
        --max-size) maxsize=$2; shift 2 ;;
        --resources) resources=$2; shift 2 ;;
        --record-resources) record=$2; shift 2 ;;
        --runtime) runtime=$2; shift 2 ;;
        *) echo "pe_headers.sh: unknown argument $1" >&2; exit 2 ;;
    esac
done
tools=${KV_BINUTILS_PREFIX:-i686-w64-mingw32-}
dump=$("${tools}objdump" -p "$file")

# The imports, DLL by DLL: exactly the functions the code calls, from the
# three DLLs that every 32-bit Windows has. The memory and string functions
# are the DLL's own: no C run-time DLL is on every system.
expected_imports=(
    "GDI32.DLL CreatePen DeleteObject Ellipse LineTo MoveToEx Rectangle SelectObject SetBkMode"
    "KERNEL32.DLL GetModuleHandleA GetProcAddress"
    "USER32.DLL BeginPaint DialogBoxParamA EndDialog EndPaint GetActiveWindow GetClientRect GetDC GetDesktopWindow GetDlgItem GetDlgItemTextA GetParent GetSystemMetrics GetWindowRect MapWindowPoints ReleaseDC SetDlgItemTextA SetFocus SetWindowPos SetWindowTextA ShowWindow SystemParametersInfoA"
)
# Windows 95 and NT 4.0 have no monitor functions, and a DLL that imports a
# function the system lacks does not load: the code looks them up instead.
windows4_lacks="MonitorFromRect MonitorFromPoint MonitorFromWindow GetMonitorInfoA EnumDisplayMonitors"

field() { sed -nE "s/^$1[[:space:]]+([^[:space:]]+).*$/\\1/p" <<<"$dump" | head -n1; }
# Data directory entry N: "RVA SIZE".
directory() { sed -nE "s/^Entry $1 ([0-9a-f]+) ([0-9a-f]+) .*/\\1 \\2/p" <<<"$dump"; }
hex() { printf '0x%04x' "$((16#$1))"; }

kv_check "file format" "pei-i386" "$(sed -nE 's/.*file format (.*)$/\1/p' <<<"$dump" | head -n1)"
characteristics=$((16#$(field Characteristics | sed 's/^0x//')))
kv_check "DLL characteristic (0x2000)" "yes" "$( ((characteristics & 0x2000)) && echo yes || echo no)"
kv_check "32-bit machine characteristic (0x0100)" "yes" "$( ((characteristics & 0x0100)) && echo yes || echo no)"
# ASLR moves the image only when it keeps its relocations.
kv_check "relocations not stripped (0x0001 clear)" "yes" "$( ((characteristics & 0x0001)) && echo no || echo yes)"
kv_check "base relocation directory present" "yes" \
    "$(read -r rva size <<<"$(directory 5)"; [ "$((16#$size))" -gt 0 ] && echo yes || echo no)"

# Two builds of one commit write the same file: no clock in the header.
kv_check "header time stamp" "Thu Jan  1 00:00:00 1970" "$(sed -nE 's/^Time\/Date[[:space:]]+(.*)$/\1/p' <<<"$dump" | head -n1)"
kv_check "export directory time stamp" "0" "$(sed -nE 's/^Time\/Date stamp[[:space:]]+(.*)$/\1/p' <<<"$dump" | head -n1)"

# The checksum a loader or a signing tool computes: the one in the header.
recomputed=$(mktemp)
cp "$file" "$recomputed"
"$(dirname "$0")/../../cmake/pe-checksum.sh" "$recomputed"
kv_check "header checksum" "$(field CheckSum)" "$("${tools}objdump" -p "$recomputed" | sed -nE 's/^CheckSum[[:space:]]+([0-9a-f]+).*/\1/p')"
rm -f "$recomputed"

# DYNAMIC_BASE (ASLR) 0x0040, NX_COMPAT (DEP) 0x0100, NO_SEH 0x0400, and
# nothing else.
kv_check "DllCharacteristics" "0x0540" "$(hex "$(field DllCharacteristics)")"
kv_check "subsystem" "00000002 (Windows GUI)" "$(sed -nE 's/^Subsystem[[:space:]]+(.*)$/\1/p' <<<"$dump" | sed 's/\t/ /g')"
# 4.0: Windows 95 and NT 4.0 onwards, the oldest a GUI DLL can name.
kv_check "operating system version" "4.0" "$(field MajorOSystemVersion).$(field MinorOSystemVersion)"
kv_check "subsystem version" "4.0" "$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"

# The version resource, as the resource compiler reads it back.
rc=$("${tools}windres" -i "$file" -O rc 2>/dev/null)
fileversion=$(sed -nE 's/^ *FILEVERSION +([0-9, ]+)$/\1/p' <<<"$rc" | tr -d ' ' | tr ',' '.')
productversion=$(sed -nE 's/^ *PRODUCTVERSION +([0-9, ]+)$/\1/p' <<<"$rc" | tr -d ' ' | tr ',' '.')
[ -n "$version" ] && kv_check "version resource FILEVERSION" "$version" "$fileversion"
kv_check "version resource PRODUCTVERSION" "$fileversion" "$productversion"
kv_check "image version (FILEVERSION's first two numbers)" "$(cut -d. -f1,2 <<<"$fileversion")" \
    "$(field MajorImageVersion).$(field MinorImageVersion)"

# Nothing of a C run-time's start-up: no TLS callbacks, no load configuration.
kv_check "thread storage directory" "00000000 00000000" "$(directory 9)"
kv_check "load configuration directory" "00000000 00000000" "$(directory a)"
entry=$((16#$(field AddressOfEntryPoint)))
kv_check "entry point set" "yes" "$([ "$entry" -ne 0 ] && echo yes || echo no)"

kv_check "export table name" "Keyvane.FMX" "$(sed -nE 's/^Name[[:space:]]+[0-9a-f]+ (.*)$/\1/p' <<<"$dump" | head -n1)"
kv_check "ordinal base" "1" "$(sed -nE 's/^Ordinal Base[[:space:]]+([0-9]+)/\1/p' <<<"$dump" | head -n1)"
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -nE 's/^\s+\[ *([0-9]+)\] (.*)$/\1 \2/p')
# The table lists each name with its index from the ordinal base.
kv_check "exports (index name)" "0 FMExternCallProc" "$(tr '\n' ';' <<<"$exports" | sed 's/;$//')"
kv_check "export address table entries" "00000001" "$(sed -nE 's/^\s+Export Address Table\s+([0-9a-f]+)$/\1/p' <<<"$dump" | head -n1)"

# "DLL function" per import, in upper case for the DLL.
imports=$(awk '/^\tDLL Name: /{dll=toupper($3); next}
               dll != "" && /^\t[0-9a-f]+\t +[0-9]+  [A-Za-z_]/{print dll, $3; next}
               /^$/{dll=""}' <<<"$dump" | sort)
kv_check "imported DLLs" "GDI32.DLL KERNEL32.DLL USER32.DLL" "$(cut -d' ' -f1 <<<"$imports" | sort -u | tr '\n' ' ' | sed 's/ $//')"
for line in "${expected_imports[@]}"; do
    dll=${line%% *}
    kv_check "imports from $dll" "${line#* }" \
        "$(sed -nE "s/^$dll (.*)$/\\1/p" <<<"$imports" | sort | tr '\n' ' ' | sed 's/ $//')"
done
for f in $windows4_lacks; do
    kv_check "no import of $f" "none" "$(grep -qw "$f" <<<"$imports" && echo imported || echo none)"
done

if [ -n "$runtime" ]; then
    code=$("${tools}objdump" -dr "$runtime")
    kv_check "own runtime functions" "memchr memcpy memset strlen" \
        "$("${tools}nm" --defined-only -g "$runtime" | awk '$2 == "T" {sub(/^_/, "", $3); print $3}' | sort | tr '\n' ' ' | sed 's/ $//')"
    kv_check "calls in the own runtime functions" "none" \
        "$(grep -E '^[[:space:]]+[0-9a-f]+:[[:space:]].*[[:space:]]call' <<<"$code" | sed -E 's/^[[:space:]]+//' | tr '\n' ';' | grep . || echo none)"
    kv_check "relocations in the own runtime functions" "none" \
        "$(grep -E 'R_386_|DISP32|dir32' <<<"$code" | awk '{print $NF}' | sort -u | tr '\n' ' ' | sed 's/ $//' | grep . || echo none)"
fi

if [ -n "$maxsize" ]; then
    size=$(stat -c %s "$file")
    kv_check "file size at most $maxsize bytes" "yes" "$([ "$size" -le "$maxsize" ] && echo yes || echo "no ($size)")"
fi

# The resource section, exact, decoded one field a line by resources.py:
# every resource's fields (the strings, the keypad's template and each of
# its controls, the version block), the directories and the data entries,
# and any byte it does not understand or that is left over; and the
# SHA-256 of each resource's data and of the directory tables, so that a
# changed byte fails even where the decoder misreads it. What the
# version decides is @VERSION@ there (frame_tests_version checks it). A
# difference names the resource and the field, recorded and built.
decoder=$(dirname "$0")/resources.py
if [ -n "$record" ]; then
    decoded=$(python3 "$decoder" decode "$file") || { echo "pe_headers.sh: $file: nothing recorded" >&2; exit 1; }
    {
        echo "# The resource section of Keyvane.FMX, decoded by tests/win/resources.py:"
        echo "# one field a line, and each resource's SHA-256; @VERSION@ is what the version decides, which"
        echo "# frame_tests_version checks. Record it again from the checkout's root:"
        echo "#   tests/win/pe_headers.sh build/windows/bin/Keyvane.FMX --record-resources tests/win/resources.expected"
        echo "$decoded"
    } >"$record"
    echo "recorded the resource section in $record ($(grep -vc '^#' "$record") fields)"
elif [ -n "$resources" ]; then
    python3 "$decoder" compare "$resources" "$file" || kv_failed=1
fi
exit $kv_failed
