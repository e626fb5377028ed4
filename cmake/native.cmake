# The window-free code built for this machine, for fast tests under the
# sanitizers and for fuzzing.
option(KEYVANE_SANITIZE "Build with AddressSanitizer and UBSan" OFF)
if(KEYVANE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Callers provide Display: natively there is no window to open.
add_library(keyvane_core STATIC ${KV_CORE_SOURCES})
target_include_directories(keyvane_core PUBLIC ${KV_INCLUDES})
target_compile_options(keyvane_core PRIVATE ${KV_WARNINGS} ${KV_PLAIN_CXX})

if(KEYVANE_TESTS)
  enable_testing()
  add_subdirectory(tests/native)
  add_subdirectory(tests/fuzz)
  add_subdirectory(tests/scripts)
endif()
