#!/usr/bin/env bash
# Checks a built plug-in's headers, tables, size and resources.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

usage() {
    cat <<'EOF'
usage: pe_headers.sh FILE [--version A.B.C.D] [--max-size BYTES] [--runtime OBJECT]
                          [--checksum-by linker|pe-checksum.sh]
                          [--resources RECORDING --version-header H]
       pe_headers.sh FILE --version-header H --record-resources RECORDING

Reads FILE, a built Keyvane.FMX, with objdump and windres, and prints one
"ok" or "FAIL" line a check: a 32-bit DLL with the plug-in's one export,
only the imports its code calls, a hardened header that every build writes
alike, and the header checksum.

  --version A.B.C.D      the version resource's FILEVERSION; the header's
                         image version is its first two numbers
  --max-size BYTES       the largest the file may be
  --runtime OBJECT       the object of the DLL's own memory and string
                         functions, which must call nothing (a compiler
                         that made a copy loop into a call of memcpy would
                         make memcpy call itself)
  --checksum-by WHO      what wrote the header checksum: the linker (GNU
                         ld; the default), whose field is checked, or
                         cmake/pe-checksum.sh after the link (lld leaves
                         the field 0), whose field is not, since checking
                         it would run that script again; a note says so
  --resources RECORDING  the resources as `windres -i FILE -O rc` prints
                         them must be RECORDING, compared with diff -u;
                         the version's own values stand there by their
                         names in H (the tree's generated/version.h), and
                         a digest line pins the bytes of each dialog
                         template, which also hold what windres leaves
                         out (an edit control's text)
  --record-resources RECORDING
                         write RECORDING from FILE instead of comparing
                         (the other checks run as well)

Exit status: 0 when every check passed, 1 when one failed, 2 for a wrong
command line.
EOF
}

wrong() {
    echo "pe_headers.sh: $1" >&2
    usage >&2
    exit 2
}

case ${1-} in
    -h | --help) usage; exit 0 ;;
    '' | -*) wrong "expected FILE first" ;;
esac
file=$1
shift
version='' maxsize='' resources='' record='' runtime='' version_header='' checksum_by=linker
while [ $# -gt 0 ]; do
    case $1 in
        --version | --max-size | --resources | --record-resources | --runtime | --version-header | \
            --checksum-by)
            [ $# -ge 2 ] || wrong "$1 takes a value" ;;
        -*) wrong "unknown option '$1'" ;;
        *) wrong "one FILE only, and then '$1'" ;;
    esac
    case $1 in
        --version) version=$2 ;;
        --max-size) maxsize=$2 ;;
        --resources) resources=$2 ;;
        --record-resources) record=$2 ;;
        --runtime) runtime=$2 ;;
        --version-header) version_header=$2 ;;
        --checksum-by)
            case $2 in
                linker | pe-checksum.sh) checksum_by=$2 ;;
                *) wrong "--checksum-by takes linker or pe-checksum.sh, not '$2'" ;;
            esac ;;
    esac
    shift 2
done
if [ -n "$resources$record" ] && [ -z "$version_header" ]; then
    wrong "--resources and --record-resources need --version-header"
fi
[ -f "$file" ] || { echo "pe_headers.sh: no file '$file'" >&2; exit 1; }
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
# Where cmake/pe-checksum.sh wrote the field after the link, that script
# run again would only give back what it wrote: only the GNU linker's
# field is checked.
if [ "$checksum_by" = pe-checksum.sh ]; then
    echo "note header checksum not checked: cmake/pe-checksum.sh wrote it after the link, and checking it would run that script against itself"
else
    recomputed=$(mktemp)
    cp "$file" "$recomputed"
    "$(dirname "$0")/../../cmake/pe-checksum.sh" "$recomputed"
    kv_check "header checksum, as the linker wrote it" \
        "$("${tools}objdump" -p "$recomputed" | sed -nE 's/^CheckSum[[:space:]]+([0-9a-f]+).*/\1/p')" \
        "$(field CheckSum)"
    rm -f "$recomputed"
fi

# DYNAMIC_BASE (ASLR) 0x0040, NX_COMPAT (DEP) 0x0100, NO_SEH 0x0400, and
# nothing else.
kv_check "DllCharacteristics" "0x0540" "$(hex "$(field DllCharacteristics)")"
kv_check "subsystem" "00000002 (Windows GUI)" "$(sed -nE 's/^Subsystem[[:space:]]+(.*)$/\1/p' <<<"$dump" | sed 's/\t/ /g')"
# 4.0: Windows 95 and NT 4.0 onwards, the oldest a GUI DLL can name.
kv_check "operating system version" "4.0" "$(field MajorOSystemVersion).$(field MinorOSystemVersion)"
kv_check "subsystem version" "4.0" "$(field MajorSubsystemVersion).$(field MinorSubsystemVersion)"

# The version resource, as the resource compiler reads it back.
if ! rc=$("${tools}windres" -i "$file" -O rc 2>&1); then
    echo "FAIL the resources, as \`${tools}windres -i FILE -O rc\` prints them: $rc"
    exit 1
fi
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

# The resources in windres' own words, each version value (version.h's
# macros, which resources/Res.rc uses) by its macro's name, so that a new
# version changes no line of the recording; frame_tests_version checks
# those values. windres shows each resource's language (when it differs
# from the one before) and code page, any directory field that is not 0,
# and every field of the dialog, its controls and the version block, but
# for these:
# - an edit control's text and the padding between controls: a dialog
#   template's every byte is pinned by its SHA-256, which no version
#   changes;
# - the version block's node types and value lengths: the version API
#   reads them, and frame_tests_version reads each value through it;
# - the zeros between resources, which nothing reads.
resource_script() {
    local text=$rc name value
    while read -r name value; do
        case $name in
            KV_VERSION_COMMA) text=${text//"${value//,/, }"/$name} ;;
            *) text=${text//"$value"/$name} ;;
        esac
    done < <(sed -nE 's/^#define (KV_[A-Z_]+) (.*)$/\1 \2/p' "$version_header")
    echo "$text"
    # Each leaf of objdump's resource tree under type 5, a dialog: its name
    # and where its bytes are, as "NAME RVA SIZE".
    local image_base section_vma section_at leaf rva size
    image_base=$((16#$(field ImageBase)))
    read -r section_vma section_at < <("${tools}objdump" -h "$file" |
        awk '$2 == ".rsrc" {print $4, $6}')
    awk '/^[0-9a-f]+   Entry: /{type = $4}
         /^[0-9a-f]+     Entry: /{name = $4}
         / Leaf: / && type == "0x000005," {print name, $4, $6}' <<<"$dump" |
        tr -d ',' | while read -r name rva size; do
            leaf=$((16#${section_at} + image_base + rva - 16#${section_vma}))
            echo "/* dialog $((name)), the SHA-256 of its $((size)) bytes:"
            echo "   $(head -c $((leaf + size)) "$file" | tail -c $((size)) | sha256sum | cut -d' ' -f1) */"
        done
}

# The command that records again, run from the checkout's root: a path in
# the checkout from there, any other as it is.
record_command() {
    local root p shown=()
    root=$(realpath "$(dirname "$0")/../..")
    for p in "$file" "$version_header" "${resources:-$record}"; do
        p=$(realpath -m "$p")
        shown+=("${p#"$root"/}")
    done
    printf 'tests/win/pe_headers.sh %q --version-header %q --record-resources %q\n' "${shown[@]}"
}

if [ -n "$record" ]; then
    resource_script >"$record.new"
    mv "$record.new" "$record"
    echo "recorded the resources in $record ($(wc -l <"$record") lines)"
elif [ -n "$resources" ]; then
    if differences=$(diff -u --label "$resources (recorded)" --label "$file (built)" \
        "$resources" <(resource_script)); then
        echo "ok   resources: as recorded in $resources"
    else
        echo "FAIL resources: the built file's differ from $resources:"
        echo "$differences"
        echo "Where the change is meant, record again from the checkout's root and commit the recording with it:"
        echo "    $(record_command)"
        kv_failed=1
    fi
fi
exit $kv_failed
