# Cross build for 32-bit Windows with clang and lld against the MinGW-w64
# headers and import libraries. Clang brings no runtime of its own for this
# target, so libgcc (and libstdc++ for the test programs) come from the
# MinGW-w64 GCC installation, in its posix-threads variant as GoogleTest
# needs.
include(${CMAKE_CURRENT_LIST_DIR}/windows-common.cmake)
set(KV_CLANG_TARGET i686-w64-windows-gnu)

set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${KV_CLANG_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${KV_CLANG_TARGET})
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
# The posix-threads libstdc++ needs winpthread, which g++-posix links of its
# own accord; programs only, so that no DLL can come to import it.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -pthread")

# lld 14 writes every export table with ordinal base 0 and an empty slot 0,
# whatever the .def says; the DLLs' export tables then come from dlltool
# (cmake/exports.cmake).
set(KV_EXPORTS_BY_DLLTOOL ON)
