# What both cross toolchains for 32-bit Windows share: the target, the
# MinGW-w64 sysroot with its headers and import libraries, and MinGW's
# resource compiler. Included by mingw-i686.cmake and clang-i686.cmake.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(KV_TRIPLE i686-w64-mingw32)
set(CMAKE_RC_COMPILER ${KV_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KV_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
