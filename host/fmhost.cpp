#include "fmhost.h"

#include <string.h>

HostCounts hostcounts = {0, 0, 0, -1};
int hostfailresize;

static int16_t memoryerror;

#if !defined(_WIN32)
// Natively the plug-in's code is linked into the program itself.
HostEntryProc hostentry(void)
{
    return FMExternCallProc;
}

static void *plugininstance(void)
{
    return NULL;
}
#else
static void *plugininstance(void)
{
    return hostmodule();
}
#endif

void hostresetcounts(void)
{
    memset(&hostcounts, 0, sizeof hostcounts);
    hostcounts.lastSetSize = -1;
    memoryerror = 0;
}

void FMX_STDCALL hostSetHandleSize(FMHandle handle, int32_t size)
{
    hostcounts.setHandleSize++;
    hostcounts.lastSetSize = size;
    if (!hostowns(handle))
        hostfault("setHandleSize on a pointer that is no live handle", handle);
    if (size < 0)
        hostfault("setHandleSize with a negative size", handle);
    if (hostfailresize || !hostresize(handle, size)) {
        memoryerror = kHostMemoryError;
        return;
    }
    memoryerror = 0;
}

int32_t FMX_STDCALL hostGetHandleSize(FMHandle handle)
{
    hostcounts.getHandleSize++;
    if (!hostowns(handle))
        hostfault("getHandleSize on a pointer that is no live handle", handle);
    return hostreported(handle);
}

int16_t FMX_STDCALL hostLastMemoryError(void)
{
    hostcounts.lastMemoryError++;
    return memoryerror;
}

void hostrecord(FMExternCallStruct *record, unsigned char kind, uint32_t functionId,
                FMHandle parameter, intptr_t result)
{
    memset(record, kRecordFill, sizeof *record);
    record->hostVersion = kHostVersion;
    record->callKind = kind;
    record->functionId = functionId;
    record->parameterHandle = parameter;
    record->instanceHandle = plugininstance();
    record->result = result;
    record->setHandleSize = hostSetHandleSize;
    record->getHandleSize = hostGetHandleSize;
    record->lastMemoryError = hostLastMemoryError;
}

FMExternCallStruct *hostguardedrecord(GuardedBlock *block)
{
    if (!guardedalloc(block, kRecordBand + sizeof(FMExternCallStruct)))
        return NULL;
    memset(block->data, kRecordFill, block->size);
    return (FMExternCallStruct *)(block->data + kRecordBand);
}

void hostcall(FMExternCallStruct *record)
{
    hostentry()(record);
}

intptr_t hostinit(void)
{
    FMExternCallStruct record;
    hostrecord(&record, kFMCallInit, 0, NULL, 0);
    hostcall(&record);
    return record.result;
}

int hostsend(const HostRequest &request, HostAnswer *answer)
{
    memset(answer, 0, sizeof *answer);
    FMHandle parameter = hostnewhandle(request.parameter, request.size);
    FMHandle result = hostnewhandle("HOST", 4);
    if (parameter == NULL || result == NULL) {
        hostfreehandle(parameter);
        hostfreehandle(result);
        return 0;
    }
    hostreportsize(parameter, request.reported);
    FMExternCallStruct record;
    hostrecord(&record, kFMCallExternal, request.function, parameter, (intptr_t)result);

    HostCounts before = hostcounts;
    int failbefore = hostfailresize;
    if (request.failresize)
        hostfailresize = 1;
    hostcall(&record);
    hostfailresize = failbefore;

    answer->counts.setHandleSize = hostcounts.setHandleSize - before.setHandleSize;
    answer->counts.getHandleSize = hostcounts.getHandleSize - before.getHandleSize;
    answer->counts.lastMemoryError = hostcounts.lastMemoryError - before.lastMemoryError;
    answer->counts.lastSetSize = answer->counts.setHandleSize > 0 ? hostcounts.lastSetSize : -1;
    answer->size = hostcontent(result, answer->text, (int32_t)sizeof answer->text);
    answer->parameterkept =
        hostsize(parameter) == request.size &&
        (request.size == 0 || memcmp(*parameter, request.parameter, (size_t)request.size) == 0);
    hostfreehandle(parameter);
    hostfreehandle(result);
    return 1;
}

int32_t hostrequest(uint32_t function, const void *parameter, int32_t size, char *answer,
                    int32_t answersize)
{
    HostRequest request = {function, parameter, size, kRealSize, 0};
    HostAnswer seen;
    if (!hostsend(request, &seen)) {
        if (answersize > 0)
            answer[0] = '\0';
        return -1;
    }
    if (answersize > 0) {
        int32_t n = seen.size < answersize - 1 ? seen.size : answersize - 1;
        if (n > (int32_t)sizeof seen.text - 1)
            n = (int32_t)sizeof seen.text - 1;
        if (n < 0)
            n = 0;
        memcpy(answer, seen.text, (size_t)n);
        answer[n] = '\0';
    }
    return seen.size;
}
