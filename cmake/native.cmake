# The window-free code built for this machine, for fast tests under the
# sanitizers and for fuzzing.
if(KEYVANE_TESTS)
  enable_testing()
  add_subdirectory(tests/native)
  add_subdirectory(tests/fuzz)
endif()
