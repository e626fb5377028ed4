# The plug-in DLL, Keyvane.FMX, and what builds and tests it for Windows.
enable_language(RC)
include(${CMAKE_CURRENT_LIST_DIR}/exports.cmake)

# The plug-in and every program that loads it sit side by side.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# The wine prefix of this build: every Windows program built here, tests
# included, runs in it (scripts/lib.sh reads it from the cache).
set(KV_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "The wine prefix this build's programs run in")
# cmake -E env, not env: env takes a program whose path holds a "=" for
# one more variable to set; "--" ends cmake's list of them.
set(CMAKE_CROSSCOMPILING_EMULATOR
  ${CMAKE_COMMAND} -E env WINEPREFIX=${KV_WINEPREFIX} -- ${PROJECT_SOURCE_DIR}/scripts/wine-run.sh)

# The largest Keyvane.FMX may be, in bytes: pe_headers fails a larger one,
# and the benchmark shows the file's size against it.
set(KV_MAX_PLUGIN_BYTES 10240)

# -Os: -O2 makes the plug-in 2 KB larger and, in the benchmark's call rows,
# Kvan_SetCaption slower against its baseline.
set(KV_DLL_OPTIMIZE -Os CACHE STRING "Optimisation of the plug-in and the benchmark's DLLs")

# Whether keyvane_dll writes the header checksum itself, after the link:
# GNU ld writes it, lld leaves it 0.
set(KV_CHECKSUM_AFTER_LINK OFF)
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT MSVC)
  set(KV_CHECKSUM_AFTER_LINK ON)
endif()

# How every plug-in-like DLL is compiled and linked: its own entry point and
# no C run-time start-up (no TLS callback, atexit table, pseudo-relocations
# or error printing), each library its code calls named in KV_DLL_LIBS
# (USER32, GDI32, and KERNEL32 for the keypad's GetModuleHandleA and
# GetProcAddress), and a header that a binary scanner accepts and that two
# builds write alike.
if(MSVC)
  # Not built here, where there is no MSVC; kept to the same link: no
  # security cookie (it needs the run-time's start-up), no default
  # libraries, no run-time library: the memory and string functions are
  # the DLL's own.
  set(KV_DLL_CXX /O1 /GS- /Zl)
  set(KV_DLL_LINK /ENTRY:DllEntry /NODEFAULTLIB /DYNAMICBASE /NXCOMPAT /Brepro /SUBSYSTEM:WINDOWS)
  set(KV_DLL_LIBS user32 gdi32 kernel32)
else()
  # No -fdata-sections: MinGW GCC then puts zero-filled buffers in .data$
  # sections, 4 KB of zeros in the file. No unwind tables: nothing here
  # throws or unwinds. No build paths in the output.
  set(KV_DLL_CXX ${KV_DLL_OPTIMIZE} -ffunction-sections
    -fno-asynchronous-unwind-tables -fno-unwind-tables
    -ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
  set(KV_DLL_LINK
    -nostdlib -Wl,-e,_DllEntry@12 -Wl,--gc-sections -s
    # ASLR (with the relocations it needs), DEP, no structured exception
    # handlers, a GUI library for Windows 95 and NT 4.0 onwards.
    -Wl,--dynamicbase -Wl,--nxcompat -Wl,--no-seh
    -Wl,--subsystem,windows:4.0 -Wl,--major-os-version,4 -Wl,--minor-os-version,0
    # No time stamp in the header or the export directory.
    -Wl,--no-insert-timestamp
    # Nothing here would apply a pseudo-relocation (there is no C run-time
    # start-up): a data import the code did not declare fails the link.
    -Wl,--disable-auto-import -Wl,--disable-runtime-pseudo-reloc)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # lld's GNU-style driver ignores the image version CMake gives it from
    # the VERSION property; its COFF linker takes it directly.
    list(APPEND KV_DLL_LINK -Wl,--Xlink=-version:${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  endif()
  # No C run-time DLL: the memory and string functions are the DLL's own
  # (frame/runtime.cpp). libgcc for any helper the compiler calls (a stack
  # probe, a 64-bit division). kernel32 comes after user32 and gdi32, as it
  # did when only CMake's default libraries (which follow these) named it:
  # lld lays out the imported names in the order it meets the libraries, so
  # kernel32 first would move them (GNU ld's layout does not change).
  set(KV_DLL_LIBS user32 gdi32 kernel32 gcc)
endif()

# keyvane_dll(<target> NAME <name> DEF <file.def> [INCLUDES <folder>...]
#             SOURCES <source>...)
# makes <name>.FMX the way the plug-in is made: the plug-in itself and the
# benchmark's DLLs that are measured against it. Its sources include from
# the INCLUDES folders, or from the plug-in's own (KV_INCLUDES) when none
# are given.
function(keyvane_dll target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;DEF" "INCLUDES;SOURCES")
  if(NOT arg_INCLUDES)
    set(arg_INCLUDES ${KV_INCLUDES})
  endif()
  add_library(${target} SHARED ${arg_SOURCES} ${PROJECT_SOURCE_DIR}/frame/dllentry.cpp
    ${PROJECT_SOURCE_DIR}/frame/runtime.cpp)
  target_include_directories(${target} PRIVATE ${arg_INCLUDES})
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${KV_WARNINGS} ${KV_PLAIN_CXX} ${KV_DLL_CXX}>)
  target_link_options(${target} PRIVATE ${KV_DLL_LINK})
  target_link_libraries(${target} PRIVATE ${KV_DLL_LIBS})
  # VERSION is the header's image version: the major and minor numbers of
  # the version resource's FILEVERSION.
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${arg_NAME} PREFIX "" SUFFIX ".FMX"
    VERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  keyvane_exports(${target} ${arg_DEF})
  if(MSVC)
    # The static run-time's declarations, which name no run-time DLL;
    # nothing of that run-time is linked.
    set_target_properties(${target} PROPERTIES MSVC_RUNTIME_LIBRARY MultiThreaded)
  endif()
  if(KV_CHECKSUM_AFTER_LINK)
    # lld leaves the header checksum 0; GNU ld writes it. Both builds carry it.
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/pe-checksum.sh $<TARGET_FILE:${target}>
      VERBATIM)
  endif()
endfunction()

list(TRANSFORM KV_CORE_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE kv_plugin_core)
keyvane_dll(Keyvane NAME Keyvane DEF ${PROJECT_SOURCE_DIR}/frame/Keyvane.def
  SOURCES ${kv_plugin_core}
    ${PROJECT_SOURCE_DIR}/functions/display.cpp
    ${PROJECT_SOURCE_DIR}/keypad/numpad.cpp
    ${PROJECT_SOURCE_DIR}/keypad/paint.cpp
    ${PROJECT_SOURCE_DIR}/resources/Res.rc)

add_subdirectory(host)
add_subdirectory(demo)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
# The benchmark's baselines are written for GCC and clang.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_subdirectory(bench)
endif()

if(KEYVANE_TESTS)
  enable_testing()
  add_subdirectory(tests/win)
  add_subdirectory(tests/release)
endif()
