# Cross build for 32-bit Windows with MinGW-w64. The posix-threads variant is
# needed by GoogleTest; the plug-in itself uses no threads.
include(${CMAKE_CURRENT_LIST_DIR}/windows-common.cmake)
set(CMAKE_C_COMPILER ${KV_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KV_TRIPLE}-g++-posix)
