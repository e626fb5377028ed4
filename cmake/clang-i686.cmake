# Cross build for 32-bit Windows with clang and lld against the MinGW-w64
# headers and import libraries. Clang brings no runtime of its own for this
# target, so libgcc (and libstdc++ for the test programs) come from the
# MinGW-w64 GCC installation, in its posix-threads variant as GoogleTest
# needs. The resource compiler is MinGW's windres.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KV_TRIPLE i686-w64-mingw32)
set(KV_CLANG_TARGET i686-w64-windows-gnu)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${KV_CLANG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${KV_CLANG_TARGET})
set(CMAKE_RC_COMPILER ${KV_TRIPLE}-windres)
set(CMAKE_SYSROOT /usr/${KV_TRIPLE})

# The newest GCC of the posix variant, e.g. /usr/lib/gcc/i686-w64-mingw32/12-posix.
file(GLOB kv_gcc_dirs LIST_DIRECTORIES true /usr/lib/gcc/${KV_TRIPLE}/*-posix)
list(SORT kv_gcc_dirs COMPARE NATURAL ORDER DESCENDING)
list(GET kv_gcc_dirs 0 KV_MINGW_GCC_DIR)
if(NOT EXISTS "${KV_MINGW_GCC_DIR}/libgcc.a")
  message(FATAL_ERROR "no MinGW-w64 libgcc under /usr/lib/gcc/${KV_TRIPLE}: install g++-mingw-w64-i686")
endif()

set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES
  ${KV_MINGW_GCC_DIR}/include/c++
  ${KV_MINGW_GCC_DIR}/include/c++/${KV_TRIPLE})
foreach(kind EXE SHARED MODULE)
  set(CMAKE_${kind}_LINKER_FLAGS_INIT "-fuse-ld=lld -L${KV_MINGW_GCC_DIR}")
endforeach()

set(CMAKE_FIND_ROOT_PATH /usr/${KV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Windows programs built here run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
