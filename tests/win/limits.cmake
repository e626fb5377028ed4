# The time limits of the Windows programs that CTest runs, set here alone
# (tests/win and bench include it).
# The limits of a test program, each inside the next, so that the
# innermost one that holds a hang names it:
#   the keypad driver's, 15 s a keypad (host/keypaddriver.h);
#   one test's, KV_TEST_LIMIT_S: past it the program's watchdog
#     (testmain.cpp) ends it, naming the test. The longest keypad test
#     takes 9 s;
#   the whole program's, KV_PROGRAM_LIMIT_S: past it the watchdog ends it,
#     naming the test that runs. The longest program takes about 25 s;
#   CTest's TIMEOUT, KV_PROGRAM_TIMEOUT: that and the start and end of wine
#     (seconds) with a margin. The prefix is made ready before, by the test
#     scripts.wine_prefix, which every test that runs wine requires.
# A Windows program that is no test program (the benchmark) is run by
# scripts/wine-run.sh --limit KV_PROGRAM_LIMIT_S, under the same TIMEOUT.
# KEYVANE_TEST_LIMIT_S and KEYVANE_PROGRAM_LIMIT_S in the environment set
# others (0: none), as scripts/soak.sh does for the long soak.
set(KV_TEST_LIMIT_S 60)
set(KV_PROGRAM_LIMIT_S 240)
set(KV_PROGRAM_TIMEOUT 300)
