# The keypad on two monitors of different sizes, on an X server of its own
# (Xorg's dummy driver with Xinerama): two_monitors.sh starts one for each
# side the smaller monitor can stand on, and runs monitor_tests and a
# person's session on it, then monitor_tests with a taskbar, in a wine
# prefix of its own (a wine server keeps the monitors and work areas of the
# display it started with), which wine_prefix_monitors makes ready.
# Skipped, with the reason, only where Xorg
# cannot start here at all; a server that starts with other heads than its
# layout's fails it. Any user who can start Xorg runs it.
keyvane_wintest(monitor_tests NO_TEST monitor_tests.cpp keypadseen.cpp)
add_test(NAME two_monitors
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/two_monitors.sh $<TARGET_FILE:monitor_tests>
    $<TARGET_FILE:keyvane-demo> $<TARGET_FILE:keyvane-keyrects>)
# It takes 17 to 18 s; each of its six runs of a program has a limit of
# its own (60 s) that names the run.
set_tests_properties(two_monitors PROPERTIES
  ENVIRONMENT "WINEPREFIX=${KV_WINEPREFIX}-monitors;WINEDEBUG=-all"
  FIXTURES_REQUIRED wine_prefix_monitors
  SKIP_RETURN_CODE 77
  TIMEOUT 120)
