# Soak of the real plug-in: keypad openings and paints, with the process's
# GDI objects, windows and private memory printed before and after. CTest
# runs the quick soak; scripts/soak.sh runs it with --full.
# 18 s.
keyvane_wintest(soak_tests TIMEOUT 120 soak_tests.cpp)
target_link_libraries(soak_tests PRIVATE psapi)
