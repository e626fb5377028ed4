#!/usr/bin/env bash
# Checks scripts/naming.sh itself, in a copy of the sources under a folder
# whose name holds what a regular expression reads as special: the clean
# copy passes and names as many files as clang-tidy was run on; names out
# of style in a source and in a header fail it; and it fails, naming the
# file or the folder, where clang-tidy crashes, ends with an error and says
# nothing, or where a folder has no source in the build to check. The host
# side's boundary: plug-in headers included in host-side files fail it,
# named by the compiler where the include path does not reach them and by
# the list of included headers always, and so does an allowed header no
# longer included; folders of the plug-in's added to host-side include
# paths fail it, each named with the source and the tree. The
# clang-tidy on PATH is a stand-in that notes each file and runs the real
# one, or crashes or fails where a case says so (and passes every other
# file unchecked).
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
    *) exit 0 ;;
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
kv_check "clean copy: the host side's include path" 1 \
    "$(grep -cE "^ok   the host side's include path reaches no folder of the plug-in's own headers \([1-9][0-9]* compiles of both trees\)$" <<<"$out")"
kv_check "clean copy: the host side's includes" 1 \
    "$(grep -cE "^ok   the host side \(.*\) includes none of the plug-in's own headers, but for the benchmark's 3 named$" <<<"$out")"

# Names out of style in a source and in a header, and plug-in headers
# named in host-side files, one in each (FILE HEADER COMPILE), in one run:
# the list of included headers names each; where FILE's include path does
# not reach HEADER the compile fails too, and clang-tidy's compiler names
# it; it passes for the benchmark's two, which that path reaches. And
# bench/dialogs.cpp no longer includes bevel.h, which it alone may.
cp "$copy/host/owner.cpp" "$work/owner.cpp"
cp "$copy/host/handles.h" "$work/handles.h"
printf '\nint bad_name_here(void)\n{\n    return 0;\n}\n' >>"$copy/host/owner.cpp"
sed -i '/^#endif/i inline int bad_header_name() { return 0; }' "$copy/host/handles.h"
planted='host/keys.cpp plugin.h fails
host/fmhost.cpp resource.h fails
demo/demo.cpp keypad.h fails
tests/person/keyrects.cpp position.h fails
bench/keyrows.cpp version.h passes
bench/stats.cpp bevel.h passes'
while read -r file header compile; do
    cp "$copy/$file" "$work/$(basename "$file").kept"
    sed -i "1a #include \"$header\"" "$copy/$file"
done <<<"$planted"
cp "$copy/bench/dialogs.cpp" "$work/dialogs.cpp.kept"
sed -i '/^#include "bevel\.h"$/d' "$copy/bench/dialogs.cpp"
naming real
kv_check "names out of style, plug-in headers on the host side: exit code" 1 "$rc"
kv_check "names out of style: one FAIL line with the count" 1 \
    "$(grep -cE '^FAIL names out of the naming style of \.clang-tidy \([1-9][0-9]* files checked\):$' <<<"$out")"
for name in bad_name_here bad_header_name; do
    kv_check "names out of style: $name named" 1 "$(grep -c "invalid case style for function '$name'" <<<"$out")"
done
kv_check "plug-in headers on the host side: reported" yes \
    "$(has "FAIL host-side code that includes the plug-in's own headers:")"
while read -r file header compile; do
    kv_check "$header in $file: in the list" yes "$(has "    $file:2: $header")"
    if [ "$compile" = fails ]; then
        kv_check "$header in $file: named by the compiler" yes \
            "$(has "$copy/$file:2:10: error: '$header' file not found [clang-diagnostic-error]")"
    fi
    cp "$work/$(basename "$file").kept" "$copy/$file"
done <<<"$planted"
kv_check "bevel.h no longer in bench/dialogs.cpp: reported" yes \
    "$(has "FAIL naming.sh allows host-side files a plug-in header they no longer include:")"
kv_check "bevel.h no longer in bench/dialogs.cpp: named" yes "$(has "    bench/dialogs.cpp bevel.h")"
cp "$work/dialogs.cpp.kept" "$copy/bench/dialogs.cpp"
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

# Folders of the plug-in's on host-side include paths: frame/ and the
# generated headers on the host library's, which every program linking it
# takes; keypad/ on the benchmark's. The interface's folder and the native
# tests' plug-in folders are no fault. The include paths are read before
# clang-tidy runs, which the stand-in here skips.
cp "$copy/host/CMakeLists.txt" "$work/host.cmake"
cp "$copy/bench/CMakeLists.txt" "$work/bench.cmake.kept"
sed -i '/^target_include_directories(fmhost PUBLIC /a target_include_directories(fmhost PUBLIC ${PROJECT_SOURCE_DIR}/frame ${CMAKE_BINARY_DIR}/generated)' \
    "$copy/host/CMakeLists.txt"
echo 'target_include_directories(keyvane-bench PRIVATE ${PROJECT_SOURCE_DIR}/keypad)' >>"$copy/bench/CMakeLists.txt"
naming skip
kv_check "plug-in folders on host-side include paths: exit code" 1 "$rc"
kv_check "plug-in folders on host-side include paths: reported" yes \
    "$(has "FAIL the host side's include path reaches the plug-in's own headers:")"
while read -r file tree folder; do
    kv_check "$folder on the include path of $file ($tree): named" yes "$(has "    $file ($tree): $folder")"
done <<'REACHED'
host/keys.cpp native frame/
host/keys.cpp windows-clang frame/
host/linked.cpp native generated/, the generated headers
demo/demo.cpp windows-clang frame/
tests/win/frame_tests.cpp windows-clang generated/, the generated headers
bench/dialogs.cpp windows-clang keypad/
REACHED
kv_check "plug-in folders on host-side include paths: the interface's folder not named" 0 \
    "$(grep -c 'frame/interface' <<<"$out")"
kv_check "plug-in folders on host-side include paths: no native test named" 0 \
    "$(grep -c '^    tests/native/' <<<"$out")"
cp "$work/host.cmake" "$copy/host/CMakeLists.txt"
cp "$work/bench.cmake.kept" "$copy/bench/CMakeLists.txt"

# A folder none of whose sources is built would have nothing checked.
cp "$copy/bench/CMakeLists.txt" "$work/bench.cmake"
: >"$copy/bench/CMakeLists.txt"
naming real
kv_check "bench/ not built: exit code" 1 "$rc"
kv_check "bench/ not built: reported" yes \
    "$(has "FAIL naming: no source of bench/ in the compile databases: nothing there would be checked")"
cp "$work/bench.cmake" "$copy/bench/CMakeLists.txt"
exit $kv_failed
