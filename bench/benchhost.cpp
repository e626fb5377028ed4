#include "benchhost.h"

#include <stdio.h>
#include <string.h>

// Wine's own export that names a file by its host path (in the host's
// character set); Windows has none.
typedef char *(__cdecl *UnixFileNameProc)(const wchar_t *file);

const char *BenchShownPath(const HostPath *path, char *text, size_t size)
{
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    UnixFileNameProc unix_name =
        kernel ? (UnixFileNameProc)(void *)GetProcAddress(kernel, "wine_get_unix_file_name") : NULL;
    char *host = unix_name ? unix_name(path->wide) : NULL;
    snprintf(text, size, "%s", host ? host : path->text);
    if (host)
        HeapFree(GetProcessHeap(), 0, host);
    return text;
}

double BenchNow(void)
{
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
    BenchShownPath(lib->path, lib->shown, sizeof lib->shown);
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
    lib->entry =
        lib->module ? (HostEntryProc)(void *)GetProcAddress(lib->module, "FMExternCallProc") : NULL;
    return Loaded(lib, checks);
}
