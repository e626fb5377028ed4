# The person's session: the demo in its interactive mode, worked with real
# mouse clicks and key presses through the X server, on the virtual screen
# the Windows tests run on and in this build's wine prefix.
add_executable(keyvane-keyrects ${CMAKE_CURRENT_LIST_DIR}/keyrects.cpp)
target_compile_options(keyvane-keyrects PRIVATE ${KV_WARNINGS})
# The one check of whether a person can reach a key: tests/support.
target_include_directories(keyvane-keyrects PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_link_libraries(keyvane-keyrects PRIVATE fmhost)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_link_options(keyvane-keyrects PRIVATE -static)
endif()

add_test(NAME person_session
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/person_session.sh $<TARGET_FILE:keyvane-demo>
    $<TARGET_FILE:keyvane-keyrects>)
# It takes 5 s.
set_tests_properties(person_session PROPERTIES
  ENVIRONMENT "WINEPREFIX=${KV_WINEPREFIX};WINEDEBUG=-all"
  FIXTURES_REQUIRED wine_prefix
  TIMEOUT 90)

# What the demo says, as a terminal shows it: its answers, where the
# keypad stands and its errors, one table of runs.
add_test(NAME demo_output
  COMMAND ${CMAKE_CURRENT_LIST_DIR}/demo_output.sh $<TARGET_FILE:keyvane-demo> ${KV_VERSION_TEXT})
set_tests_properties(demo_output PROPERTIES
  ENVIRONMENT "WINEPREFIX=${KV_WINEPREFIX};WINEDEBUG=-all"
  FIXTURES_REQUIRED wine_prefix
  # 11 s on 15 cores shared with other builds.
  TIMEOUT 60)
