# The plug-in DLL, Keyvane.FMX, and what builds and tests it for Windows.
enable_language(RC)

# The plug-in and every program that loads it sit side by side.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

function(keyvane_plugin target)
  add_library(${target} SHARED
    ${KV_CORE_SOURCES}
    functions/display.cpp
    keypad/numpad.cpp
    keypad/paint.cpp
    frame/Keyvane.def
    resources/Res.rc)
  target_include_directories(${target} PRIVATE ${KV_INCLUDES})
  target_compile_options(${target} PRIVATE
    $<$<COMPILE_LANGUAGE:CXX>:${KV_WARNINGS} ${KV_PLAIN_CXX}>)
  set_target_properties(${target} PROPERTIES PREFIX "" SUFFIX ".FMX")
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # No C++ runtime is used; linking the runtimes statically keeps the
    # import table to system DLLs only. No -fdata-sections: MinGW GCC then
    # puts zero-filled buffers in .data$ sections, 4 KB of zeros in the
    # file. No unwind tables: nothing here throws or unwinds.
    target_compile_options(${target} PRIVATE
      $<$<COMPILE_LANGUAGE:CXX>:-Os -ffunction-sections -fno-asynchronous-unwind-tables -fno-unwind-tables>)
    target_link_options(${target} PRIVATE
      -static-libgcc -static-libstdc++ -Wl,--gc-sections -s)
  endif()
  target_link_libraries(${target} PRIVATE user32 gdi32)
  # The clang build writes the export table with dlltool (see its toolchain).
  if(COMMAND keyvane_dlltool_exports)
    keyvane_dlltool_exports(${target})
  endif()
endfunction()

keyvane_plugin(Keyvane)
set_target_properties(Keyvane PROPERTIES OUTPUT_NAME Keyvane)

add_subdirectory(host)

include(cmake/package.cmake)
# The benchmark's baselines are written for GCC and clang.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_subdirectory(bench)
endif()

if(KEYVANE_TESTS AND EXISTS ${KV_GTEST_SOURCE}/CMakeLists.txt)
  enable_testing()
  add_subdirectory(tests/win)
elseif(KEYVANE_TESTS)
  message(STATUS "No GoogleTest sources at ${KV_GTEST_SOURCE}: Windows tests not built")
endif()
