#include "fmhost.h"

#include <string.h>

HostCounts host_counts = {0, 0, 0, -1};
int host_fail_resize;

static int16_t memory_error;

#if !defined(_WIN32)
// Natively the plug-in's code is linked into the program itself.
HostEntryProc HostEntry(void)
{
    return FMExternCallProc;
}

static void *PluginInstance(void)
{
    return NULL;
}
#else
static void *PluginInstance(void)
{
    return HostModule();
}
#endif

void HostResetCounts(void)
{
    memset(&host_counts, 0, sizeof host_counts);
    host_counts.last_set_size = -1;
    memory_error = 0;
}

void FMX_STDCALL HostSetHandleSize(FMHandle handle, int32_t size)
{
    host_counts.setHandleSize++;
    host_counts.last_set_size = size;
    if (!HostOwns(handle))
        HostFault("setHandleSize on a pointer that is no live handle", handle);
    if (size < 0)
        HostFault("setHandleSize with a negative size", handle);
    if (host_fail_resize || !HostResize(handle, size)) {
        memory_error = kHostMemoryError;
        return;
    }
    memory_error = 0;
}

int32_t FMX_STDCALL HostGetHandleSize(FMHandle handle)
{
    host_counts.getHandleSize++;
    if (!HostOwns(handle))
        HostFault("getHandleSize on a pointer that is no live handle", handle);
    return HostReported(handle);
}

int16_t FMX_STDCALL HostLastMemoryError(void)
{
    host_counts.lastMemoryError++;
    return memory_error;
}

void HostRecord(FMExternCallStruct *record, unsigned char kind, uint32_t function_id,
                FMHandle parameter, intptr_t result)
{
    memset(record, kRecordFill, sizeof *record);
    record->hostVersion = kHostVersion;
    record->callKind = kind;
    record->functionId = function_id;
    record->parameterHandle = parameter;
    record->instanceHandle = PluginInstance();
    record->result = result;
    record->setHandleSize = HostSetHandleSize;
    record->getHandleSize = HostGetHandleSize;
    record->lastMemoryError = HostLastMemoryError;
}

FMExternCallStruct *HostGuardedRecord(GuardedBlock *block)
{
    if (!GuardedAlloc(block, kRecordBand + sizeof(FMExternCallStruct)))
        return NULL;
    memset(block->data, kRecordFill, block->size);
    return (FMExternCallStruct *)(block->data + kRecordBand);
}

void HostCall(FMExternCallStruct *record)
{
    HostEntry()(record);
}

intptr_t HostInit(void)
{
    FMExternCallStruct record;
    HostRecord(&record, kFMCallInit, 0, NULL, 0);
    HostCall(&record);
    return record.result;
}

int HostSend(const HostRequest &request, HostAnswer *answer)
{
    memset(answer, 0, sizeof *answer);
    FMHandle parameter = HostNewHandle(request.parameter, request.size);
    FMHandle result = HostNewHandle("HOST", 4);
    if (parameter == NULL || result == NULL) {
        HostFreeHandle(parameter);
        HostFreeHandle(result);
        return 0;
    }
    HostReportSize(parameter, request.reported);
    FMExternCallStruct record;
    HostRecord(&record, kFMCallExternal, request.function, parameter, (intptr_t)result);

    HostCounts before = host_counts;
    int fail_before = host_fail_resize;
    if (request.fail_resize)
        host_fail_resize = 1;
    HostCall(&record);
    host_fail_resize = fail_before;

    answer->counts.setHandleSize = host_counts.setHandleSize - before.setHandleSize;
    answer->counts.getHandleSize = host_counts.getHandleSize - before.getHandleSize;
    answer->counts.lastMemoryError = host_counts.lastMemoryError - before.lastMemoryError;
    answer->counts.last_set_size =
        answer->counts.setHandleSize > 0 ? host_counts.last_set_size : -1;
    answer->size = HostContent(result, answer->text, (int32_t)sizeof answer->text);
    answer->parameter_kept =
        HostSize(parameter) == request.size &&
        (request.size == 0 || memcmp(*parameter, request.parameter, (size_t)request.size) == 0);
    HostFreeHandle(parameter);
    HostFreeHandle(result);
    return 1;
}

int32_t CallFunction(uint32_t function, const void *parameter, int32_t size, char *answer,
                     int32_t answer_size)
{
    HostRequest request = {function, parameter, size, kRealSize, 0};
    HostAnswer seen;
    if (!HostSend(request, &seen)) {
        if (answer_size > 0)
            answer[0] = '\0';
        return -1;
    }
    if (answer_size > 0) {
        int32_t n = seen.size < answer_size - 1 ? seen.size : answer_size - 1;
        if (n > (int32_t)sizeof seen.text - 1)
            n = (int32_t)sizeof seen.text - 1;
        if (n < 0)
            n = 0;
        memcpy(answer, seen.text, (size_t)n);
        answer[n] = '\0';
    }
    return seen.size;
}
