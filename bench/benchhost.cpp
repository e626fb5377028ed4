#include "benchhost.h"

#include <stdio.h>

double benchnow(void)
{
    static double tickns;
    if (tickns == 0) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        tickns = 1e9 / (double)f.QuadPart;
    }
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * tickns;
}

void fillrecord(FMExternCallStruct *record, const Library *lib, unsigned char kind,
                uint32_t functionId, FMHandle parameter, FMHandle result)
{
    hostrecord(record, kind, functionId, parameter, (intptr_t)result);
    record->instanceHandle = lib->module;
}

void initialise(const Library *lib, Checks *checks)
{
    FMExternCallStruct record;
    fillrecord(&record, lib, kFMCallInit, 0, NULL, NULL);
    lib->entry(&record);
    if (record.result != 4) {
        char seen[32];
        snprintf(seen, sizeof seen, "%ld", (long)record.result);
        checkfail(checks, "initialise request", "4", seen);
    }
}

static int loaded(Library *lib, Checks *checks)
{
    if (lib->module == NULL) {
        checkfail(checks, "loading a library", lib->path, "no module");
        return 0;
    }
    if (lib->entry == NULL) {
        checkfail(checks, "FMExternCallProc", lib->path, "no such export");
        return 0;
    }
    initialise(lib, checks);
    return 1;
}

int loadplugin(Library *lib, Checks *checks)
{
    hostload(lib->path);
    lib->module = hostmodule();
    lib->entry = hostentry();
    return loaded(lib, checks);
}

int loadlibrary(Library *lib, Checks *checks)
{
    lib->module = LoadLibraryA(lib->path);
    lib->entry =
        lib->module ? (HostEntryProc)(void *)GetProcAddress(lib->module, "FMExternCallProc") : NULL;
    return loaded(lib, checks);
}
