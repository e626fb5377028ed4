#include "fmhost.h"

#include <stdio.h>
#include <string.h>

HostCounts hostcounts;
int hostfailresize;

static HMODULE pluginmodule;
static HostEntryProc pluginentry;
static int16_t memoryerror;

// Each handle is a slot whose first member is the data pointer, so the
// handle (a pointer to that pointer) also finds its slot.
struct HostSlot {
    unsigned char *data;
    int32_t size;
    int32_t reported;
    int forced;
    void *region;
    int used;
};
static HostSlot slots[256];

static HostSlot *slotof(FMHandle handle)
{
    return (HostSlot *)handle;
}

static size_t pagesize(void)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

// Places size bytes against an inaccessible page.
static unsigned char *guardedalloc(int32_t size, void **region)
{
    size_t page = pagesize();
    size_t body = ((size_t)size + page - 1) / page * page;
    if (body == 0)
        body = page;
    unsigned char *base =
        (unsigned char *)VirtualAlloc(NULL, body + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (base == NULL)
        return NULL;
    DWORD old;
    VirtualProtect(base + body, page, PAGE_NOACCESS, &old);
    *region = base;
    return base + body - size;
}

void FMX_STDCALL hostSetHandleSize(FMHandle handle, int32_t size)
{
    hostcounts.setHandleSize++;
    HostSlot *slot = slotof(handle);
    if (hostfailresize || size < 0) {
        memoryerror = -108;
        return;
    }
    void *region;
    unsigned char *data = guardedalloc(size, &region);
    if (data == NULL) {
        memoryerror = -108;
        return;
    }
    // The data moves on every resize, so a plug-in that kept the old pointer
    // writes to freed memory and faults.
    int32_t keep = slot->size < size ? slot->size : size;
    if (keep > 0)
        memcpy(data, slot->data, (size_t)keep);
    if (slot->region)
        VirtualFree(slot->region, 0, MEM_RELEASE);
    slot->data = data;
    slot->region = region;
    slot->size = size;
    slot->forced = 0;
    memoryerror = 0;
}

int32_t FMX_STDCALL hostGetHandleSize(FMHandle handle)
{
    hostcounts.getHandleSize++;
    HostSlot *slot = slotof(handle);
    return slot->forced ? slot->reported : slot->size;
}

int16_t FMX_STDCALL hostLastMemoryError(void)
{
    hostcounts.lastMemoryError++;
    return memoryerror;
}

int hostload(const char *path)
{
    pluginmodule = LoadLibraryA(path);
    if (pluginmodule == NULL)
        return 0;
    pluginentry = (HostEntryProc)(void *)GetProcAddress(pluginmodule, "FMExternCallProc");
    return pluginentry != NULL;
}

HMODULE hostmodule(void)
{
    return pluginmodule;
}

HostEntryProc hostentry(void)
{
    return pluginentry;
}

FMHandle hostnewhandle(const void *bytes, int32_t size)
{
    for (size_t i = 0; i < sizeof slots / sizeof slots[0]; i++) {
        HostSlot *slot = &slots[i];
        if (slot->used)
            continue;
        memset(slot, 0, sizeof *slot);
        slot->data = guardedalloc(size, &slot->region);
        if (slot->data == NULL)
            return NULL;
        slot->used = 1;
        slot->size = size;
        if (size > 0)
            memcpy(slot->data, bytes, (size_t)size);
        return &slot->data;
    }
    return NULL;
}

void hostfreehandle(FMHandle handle)
{
    if (handle == NULL)
        return;
    HostSlot *slot = slotof(handle);
    if (slot->region)
        VirtualFree(slot->region, 0, MEM_RELEASE);
    memset(slot, 0, sizeof *slot);
}

int32_t hostsize(FMHandle handle)
{
    return slotof(handle)->size;
}

void hostforcesize(FMHandle handle, int32_t reported)
{
    slotof(handle)->forced = 1;
    slotof(handle)->reported = reported;
}

void hostrecord(FMExternCallStruct *record, unsigned char kind, uint32_t functionId,
                FMHandle parameter, intptr_t result)
{
    memset(record, 0, sizeof *record);
    record->hostVersion = 0x0500;
    record->callKind = kind;
    record->functionId = functionId;
    record->parameterHandle = parameter;
    record->instanceHandle = pluginmodule;
    record->result = result;
    record->setHandleSize = hostSetHandleSize;
    record->getHandleSize = hostGetHandleSize;
    record->lastMemoryError = hostLastMemoryError;
}

void hostcall(FMExternCallStruct *record)
{
    pluginentry(record);
}

void hostresetcounts(void)
{
    memset(&hostcounts, 0, sizeof hostcounts);
}

intptr_t hostinit(void)
{
    FMExternCallStruct record;
    hostrecord(&record, kFMCallInit, 0, NULL, 0);
    hostcall(&record);
    return record.result;
}

int32_t hostrequest(uint32_t functionId, const void *parameter, int32_t size, char *answer,
                    int32_t answersize)
{
    FMHandle param = hostnewhandle(parameter, size);
    FMHandle result = hostnewhandle("HOST", 4);
    FMExternCallStruct record;
    hostrecord(&record, kFMCallExternal, functionId, param, (intptr_t)result);
    hostcall(&record);
    int32_t n = hostsize(result);
    int32_t copied = n < answersize - 1 ? n : answersize - 1;
    if (copied > 0)
        memcpy(answer, *result, (size_t)copied);
    if (answersize > 0)
        answer[copied < 0 ? 0 : copied] = '\0';
    hostfreehandle(param);
    hostfreehandle(result);
    return n;
}

int hoststring(unsigned id, char *text, int size)
{
    return LoadStringA(pluginmodule, id, text, size);
}

static LONG CALLBACK faultcatcher(EXCEPTION_POINTERS *info)
{
    DWORD code = info->ExceptionRecord->ExceptionCode;
    // Only real faults: debug output and C++ exceptions pass by.
    if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_STACK_OVERFLOW ||
        code == EXCEPTION_ILLEGAL_INSTRUCTION || code == EXCEPTION_INT_DIVIDE_BY_ZERO ||
        code == EXCEPTION_ARRAY_BOUNDS_EXCEEDED || code == EXCEPTION_PRIV_INSTRUCTION) {
        fprintf(stderr, "FAULT: exception 0x%08lx at %p\n", (unsigned long)code,
                info->ExceptionRecord->ExceptionAddress);
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void hostcatchfaults(void)
{
    AddVectoredExceptionHandler(1, faultcatcher);
}
