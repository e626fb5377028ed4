// Entry point of every Windows test program: catches faults that wine would
// swallow inside a window procedure, loads the plug-in once and runs the
// tests.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "fmhost.h"

int main(int argc, char **argv)
{
    HostCatchFaults();
    testing::InitGoogleTest(&argc, argv);

    // The plug-in beside this program, unless KEYVANE_PLUGIN names another.
    char path[MAX_PATH];
    const char *chosen = getenv("KEYVANE_PLUGIN");
    if (chosen && *chosen) {
        snprintf(path, sizeof path, "%s", chosen);
    } else {
        GetModuleFileNameA(NULL, path, sizeof path);
        char *slash = strrchr(path, '\\');
        snprintf(slash ? slash + 1 : path, sizeof path - (size_t)(slash ? slash + 1 - path : 0),
                 "Keyvane.FMX");
    }
    if (!HostLoad(path)) {
        fprintf(stderr, "cannot load the plug-in %s\n", path);
        return 1;
    }
    printf("plug-in: %s\n", path);
    return RUN_ALL_TESTS();
}
