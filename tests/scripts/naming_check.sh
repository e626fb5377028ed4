#!/usr/bin/env bash
# Checks scripts/naming.sh itself, in a copy of the sources under a folder
# whose name holds what a regular expression reads as special: the clean
# copy passes and names as many files as clang-tidy was run on; names out
# of style in a source and in a header fail it; and it fails, naming the
# file or the folder, where clang-tidy crashes, ends with an error and says
# nothing, or where a folder has no source in the build to check. The
# clang-tidy on PATH is a stand-in that notes each file and runs the real
# one, or crashes or fails where a case says so.
#   naming_check.sh
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# No "$": CMake writes it doubled into the compile database.
copy="$work/a+b (c) [d] {e}.f^g|h*?/keyvane"
kv_copy_sources "$copy"

real_tidy=$(command -v clang-tidy)
mkdir "$work/bin"
cat >"$work/bin/clang-tidy" <<SH
#!/usr/bin/env bash
file=\${!#}
echo "\$file" >>"$work/tidied"
case \${KV_TEST_TIDY:-real}:\$file in
    crash:*/host/owner.cpp) kill -SEGV \$\$ ;;
    silent-error:*/host/owner.cpp) exit 1 ;;
    real:*) exec "$real_tidy" "\$@" ;;
esac
SH
chmod +x "$work/bin/clang-tidy"
export PATH="$work/bin:$PATH"

# naming CASE: runs the copy's naming check with the stand-in in mode CASE;
# its output in out, its exit code in rc.
naming() {
    : >"$work/tidied"
    rc=0
    out=$(KV_TEST_TIDY=$1 "$copy/scripts/naming.sh" 2>&1) || rc=$?
}
# has TEXT: "yes" when the last output holds the line TEXT, else what it was.
has() {
    if grep -qxF -- "$1" <<<"$out"; then echo yes; else printf 'no, it printed:\n%s\n' "$out"; fi
}

naming real
kv_check "clean copy: exit code" 0 "$rc"
kv_check "clean copy: count named, files clang-tidy ran on" \
    "$(sort -u "$work/tidied" | wc -l)" \
    "$(sed -nE 's/^ok   names in .* follow \.clang-tidy \(([0-9]+) files\)$/\1/p' <<<"$out")"
kv_check "clean copy: clang-tidy ran on host/owner.cpp" 1 "$(grep -c '/host/owner\.cpp$' "$work/tidied")"

cp "$copy/host/owner.cpp" "$work/owner.cpp"
cp "$copy/host/handles.h" "$work/handles.h"
printf '\nint bad_name_here(void)\n{\n    return 0;\n}\n' >>"$copy/host/owner.cpp"
sed -i '/^#endif/i inline int bad_header_name() { return 0; }' "$copy/host/handles.h"
naming real
kv_check "names out of style: exit code" 1 "$rc"
kv_check "names out of style: one FAIL line with the count" 1 \
    "$(grep -cE '^FAIL names out of the naming style of \.clang-tidy \([1-9][0-9]* files checked\):$' <<<"$out")"
for name in bad_name_here bad_header_name; do
    kv_check "names out of style: $name named" 1 "$(grep -c "invalid case style for function '$name'" <<<"$out")"
done
cp "$work/owner.cpp" "$copy/host/owner.cpp"
cp "$work/handles.h" "$copy/host/handles.h"

while read -r mode line; do
    naming "$mode"
    kv_check "clang-tidy $mode on host/owner.cpp: exit code" 1 "$rc"
    kv_check "clang-tidy $mode on host/owner.cpp: reported" yes "$(has "$line")"
done <<'CASES'
crash FAIL clang-tidy on host/owner.cpp: ended by signal 11; its last lines:
silent-error FAIL clang-tidy on host/owner.cpp: exit 1; its last lines:
CASES

# A folder none of whose sources is built would have nothing checked.
cp "$copy/bench/CMakeLists.txt" "$work/bench.cmake"
: >"$copy/bench/CMakeLists.txt"
naming real
kv_check "bench/ not built: exit code" 1 "$rc"
kv_check "bench/ not built: reported" yes \
    "$(has "FAIL naming: no source of bench/ in the compile databases: nothing there would be checked")"
cp "$work/bench.cmake" "$copy/bench/CMakeLists.txt"
exit $kv_failed
