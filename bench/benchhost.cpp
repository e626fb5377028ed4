#include "benchhost.h"

#include <stdio.h>
#include <string.h>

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

// The one value lastMemoryError reports: the callbacks carry no context.
static int16_t memoryerror;

static void FMX_STDCALL setsize(FMHandle handle, int32_t size)
{
    BenchHandle *h = (BenchHandle *)handle;
    if (size < 0 || size > h->capacity) {
        memoryerror = -108;
        return;
    }
    h->size = size;
    memoryerror = 0;
}

static int32_t FMX_STDCALL getsize(FMHandle handle)
{
    return ((BenchHandle *)handle)->size;
}

static int16_t FMX_STDCALL lasterror(void)
{
    return memoryerror;
}

FMHandle sethandle(BenchHandle *h, const char *text)
{
    h->data = h->bytes;
    h->capacity = (int32_t)sizeof h->bytes;
    size_t n = strlen(text);
    h->size = (int32_t)(n < sizeof h->bytes ? n : sizeof h->bytes);
    memcpy(h->bytes, text, (size_t)h->size);
    return &h->data;
}

void handletext(const BenchHandle *h, char *text, size_t size)
{
    size_t n = (size_t)h->size < size - 1 ? (size_t)h->size : size - 1;
    memcpy(text, h->data, n);
    text[n] = '\0';
}

void fillrecord(FMExternCallStruct *record, const Library *lib, unsigned char kind,
                uint32_t functionId, FMHandle parameter, FMHandle result)
{
    memset(record, 0, sizeof *record);
    record->hostVersion = 0x0500;
    record->callKind = kind;
    record->functionId = functionId;
    record->parameterHandle = parameter;
    record->instanceHandle = lib->module;
    record->result = (intptr_t)result;
    record->setHandleSize = setsize;
    record->getHandleSize = getsize;
    record->lastMemoryError = lasterror;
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

int loadlibrary(Library *lib, Checks *checks)
{
    lib->module = LoadLibraryA(lib->path);
    if (lib->module == NULL) {
        checkfail(checks, "loading a library", lib->path, "no module");
        return 0;
    }
    lib->entry = (EntryProc)(void *)GetProcAddress(lib->module, "FMExternCallProc");
    if (lib->entry == NULL) {
        checkfail(checks, "FMExternCallProc", lib->path, "no such export");
        return 0;
    }
    initialise(lib, checks);
    return 1;
}
