/*
 * Supplies the clock and gets a library ready to be called: its module and entry point are found,
 * then an initialise request must be answered with 4. The two loaders differ only in how they fill
 * in module and entry; both end in the same checks, so a missing file or export is reported alike
 * and returns 0.
 */
#include "benchhost.h"

#include <stdio.h>
#include <string.h>

double BenchNow(void)
{
    // Zero until the first call, which asks for the frequency once; at 10,000,000 counts a second
    // a tick is 100 ns.
    static double tick_ns;
    if (tick_ns == 0) {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        tick_ns = 1e9 / (double)f.QuadPart;
    }
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * tick_ns;
}

void BenchRecord(FMExternCallStruct *record, const Library *lib, unsigned char kind,
                 uint32_t function_id, FMHandle parameter, FMHandle result)
{
    HostRecord(record, kind, function_id, parameter, (intptr_t)result);
    record->instanceHandle = lib->module;
}

void Initialise(const Library *lib, Checks *checks)
{
    FMExternCallStruct record;
    BenchRecord(&record, lib, kFMCallInit, 0, NULL, NULL);
    lib->entry(&record);
    if (record.result != 4) {
        char seen[32];
        snprintf(seen, sizeof seen, "%ld", (long)record.result);
        CheckFail(checks, "initialise request", "4", seen);
    }
}

static int Loaded(Library *lib, Checks *checks)
{
    // Set before the checks, because their failure messages name the library by it.
    HostShownPath(lib->path->wide, lib->shown, sizeof lib->shown);
    if (lib->module == NULL) {
        CheckFail(checks, "loading a library", lib->shown, "no module");
        return 0;
    }
    if (lib->entry == NULL) {
        CheckFail(checks, "FMExternCallProc", lib->shown, "no such export");
        return 0;
    }
    Initialise(lib, checks);
    return 1;
}

int LoadPlugin(Library *lib, Checks *checks)
{
    HostLoad(lib->path);
    lib->module = HostModule();
    lib->entry = HostEntry();
    return Loaded(lib, checks);
}

int LoadBenchLibrary(Library *lib, Checks *checks)
{
    lib->module = LoadLibraryW(lib->path->wide);
    // A failed load leaves entry NULL too, and Loaded reports the module first.
    lib->entry =
        lib->module ? (HostEntryProc)(void *)GetProcAddress(lib->module, "FMExternCallProc") : NULL;
    return Loaded(lib, checks);
}
