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
# The posix-threads libstdc++ needs winpthread, which g++-posix links of its
# own accord; programs only, so that no DLL can come to import it.
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -pthread")

# lld 14 writes every export table with ordinal base 0 and an empty slot 0,
# whatever the .def says. MinGW's dlltool writes the table the .def asks for
# (base 1, one entry), and lld takes a ready-made .edata section from its
# input as it stands; the .def then goes to dlltool instead of the linker.
set(KV_DLLTOOL ${KV_TRIPLE}-dlltool)
function(keyvane_dlltool_exports target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(defs ${sources})
  list(FILTER defs INCLUDE REGEX "\\.def$")
  if(NOT defs)
    return()
  endif()
  list(FILTER sources EXCLUDE REGEX "\\.def$")
  list(GET defs 0 def)
  get_filename_component(def ${def} ABSOLUTE BASE_DIR ${dir})
  set(exports ${CMAKE_CURRENT_BINARY_DIR}/${target}-exports.obj)
  add_custom_command(OUTPUT ${exports}
    COMMAND ${KV_DLLTOOL} -d ${def} -e ${exports}
    DEPENDS ${def}
    COMMENT "Export table of ${target} from ${def}"
    VERBATIM)
  set_source_files_properties(${exports} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  set_property(TARGET ${target} PROPERTY SOURCES ${sources} ${exports})
endfunction()

set(CMAKE_FIND_ROOT_PATH /usr/${KV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Windows programs built here run under wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh)
