# Set-up, builds and the sources' copies.
#   kv_setup [native|windows|all]   installs what those tests need
#   kv_configure PRESET, kv_build PRESET [TARGET...], kv_use_build DIR
#   kv_source_epoch [SOURCE_DIR]    the commit's time, for time stamps
#   kv_copy_sources DIR [TAR_OPTION...]   the sources without build/ or .git
#   kv_plain_tmp                    a temporary folder of plain characters
#   kv_fuzz_targets                 the fuzz targets and their arguments
#
# After kv_build, KV_BUILD_DIR is the build folder and KV_WINEPREFIX its
# wine prefix.
KV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# A build folder given relative is named from where the script was run,
# before it moves to the checkout.
case ${KEYVANE_BUILD:-/} in /*) ;; *) export KEYVANE_BUILD=$PWD/$KEYVANE_BUILD ;; esac
# Every core where the user set no jobs.
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# kv_setup [native|windows|all]: installs what those tests need and is
# missing (nothing when all is there); all by default.
kv_setup() {
    "$KV_ROOT/scripts/setup.sh" "$@"
}

# kv_configure PRESET: configures the preset (in $KEYVANE_BUILD when set)
# and takes that folder as the build folder, without building.
kv_configure() {
    KV_BUILD_DIR=${KEYVANE_BUILD:-$KV_ROOT/build/$1}
    (cd "$KV_ROOT" && cmake --preset "$1" -B "$KV_BUILD_DIR" >/dev/null)
    kv_use_build "$KV_BUILD_DIR"
}

# kv_build PRESET [TARGET...]: configures the preset (in $KEYVANE_BUILD when
# set) and builds the targets, or everything.
kv_build() {
    local preset=$1
    shift
    kv_configure "$preset"
    local targets=()
    [ $# -gt 0 ] && targets=(--target "$@")
    cmake --build "$KV_BUILD_DIR" "${targets[@]}"
    kv_use_build "$KV_BUILD_DIR"
}

# kv_use_build DIR: takes DIR, already configured, as the build folder.
kv_use_build() {
    KV_BUILD_DIR=$(cd "$1" && pwd)
    # CMake defines the prefix (cmake/plugin.cmake); a native tree has none.
    KV_WINEPREFIX=$(sed -n 's/^KV_WINEPREFIX:PATH=//p' "$KV_BUILD_DIR/CMakeCache.txt" 2>/dev/null || true)
}

# The commit's time, for time stamps that do not depend on the clock:
# SOURCE_DATE_EPOCH when set, else the last commit's, else 0.
kv_source_epoch() {
    local src=${1:-$KV_ROOT}
    if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
        echo "$SOURCE_DATE_EPOCH"
    elif git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
        git -C "$src" log -1 --format=%ct
    else
        echo 0
    fi
}

# kv_copy_sources DIR [TAR_OPTION...]: copies this checkout's sources into
# DIR (made when missing), without its build folders and its history, as a
# clone would have them; the options go to the unpacking tar
# (--no-same-permissions: the files take this shell's umask).
kv_copy_sources() {
    local dir=$1
    shift
    mkdir -p "$dir"
    tar -C "$KV_ROOT" --exclude=./build --exclude=./.git -cf - . | tar -C "$dir" "$@" -xf -
}

# kv_plain_tmp: the folder for temporary files whose paths go to a tool that
# does not quote them, or to a Windows program (whose ANSI arguments hold
# no letter outside its code page): TMPDIR where its path is of plain
# characters, else /tmp.
kv_plain_tmp() {
    local tmp=${TMPDIR:-/tmp}
    [[ $tmp =~ ^[A-Za-z0-9_./+-]+$ ]] || tmp=/tmp
    echo "$tmp"
}

# The fuzz targets and each one's extra libFuzzer arguments, from the one
# list that CMake reads too: KV_FUZZ_TARGETS and KV_FUZZ_ARGS[target].
kv_fuzz_targets() {
    KV_FUZZ_TARGETS=()
    declare -gA KV_FUZZ_ARGS=()
    local name args
    while read -r name args; do
        case $name in '' | '#'*) continue ;; esac
        KV_FUZZ_TARGETS+=("$name")
        KV_FUZZ_ARGS[$name]=$args
    done <"$KV_ROOT/tests/fuzz/targets.txt"
}
