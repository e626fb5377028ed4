# What both cross toolchains for 32-bit Windows share: the target, the
# MinGW-w64 sysroot with its headers and import libraries, and MinGW's
# resource compiler. Included by mingw-i686.cmake and clang-i686.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KV_TRIPLE i686-w64-mingw32)
# MinGW's resource compiler (${KV_TRIPLE}-windres), through a script that
# hands it every folder by a path it need not quote (cmake/windres.sh).
set(CMAKE_RC_COMPILER ${CMAKE_CURRENT_LIST_DIR}/windres.sh)

set(CMAKE_FIND_ROOT_PATH /usr/${KV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
