/*
 * Makes requests to the plug-in and observes what it does with them. HostSend turns a name into an
 * index, creates the parameter and result handles, fills a record, snapshots it and enters the
 * plug-in, which calls back through the record's pointers into the counting callbacks here.
 * Afterwards it gathers the answer before the record is overwritten and the handles are freed. The
 * counters, the memory error and the failure switch are globals shared by all requests, nested
 * ones included, so HostSend works with differences and restores the switch.
 */
#include "fmhost.h"

#include <stdio.h>
#include <string.h>

HostCounts host_counts = {0, 0, 0, -1};
int host_fail_resize;

// Outcome of the latest resize: a failed one sets it, a successful one or HostResetCounts clears
// it, and reading it leaves it unchanged.
static int16_t memory_error;

void HostResetCounts(void)
{
    memset(&host_counts, 0, sizeof host_counts);
    // Zero is a size that can really be asked for, so -1 has to mark that none was.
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
    // The switch is tested first, so a forced failure never reaches HostResize and the handle
    // keeps its data, pointer and size.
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
    // The fill comes first so that padding and unassigned fields hold the pattern too; the
    // assignments below then overwrite their own bytes.
    memset(record, kRecordFill, sizeof *record);
    record->hostVersion = kHostVersion;
    record->callKind = kind;
    record->functionId = function_id;
    record->parameterHandle = parameter;
    record->instanceHandle = HostInstance();
    record->result = result;
    record->setHandleSize = HostSetHandleSize;
    record->getHandleSize = HostGetHandleSize;
    record->lastMemoryError = HostLastMemoryError;
}

FMExternCallStruct *HostGuardedRecord(GuardedBlock *block)
{
    // GuardedAlloc ends the block at the no-access page, so a record placed kRecordBand bytes in
    // ends exactly there. The caller keeps the block and releases it with GuardedFree.
    if (!GuardedAlloc(block, kRecordBand + sizeof(FMExternCallStruct)))
        return NULL;
    memset(block->data, kRecordFill, block->size);
    return (FMExternCallStruct *)(block->data + kRecordBand);
}

void HostCall(FMExternCallStruct *record)
{
    HostEntry()(record);
}

static void FMX_STDCALL DeadSetHandleSize(FMHandle handle, int32_t size)
{
    (void)size;
    HostFault("setHandleSize through the record of a request that had returned", handle);
}

static int32_t FMX_STDCALL DeadGetHandleSize(FMHandle handle)
{
    HostFault("getHandleSize through the record of a request that had returned", handle);
    // HostFault aborts, so this is not reached; it gives the non-void function a return value.
    return -1;
}

static int16_t FMX_STDCALL DeadLastMemoryError(void)
{
    HostFault("lastMemoryError through the record of a request that had returned", NULL);
    return -1;
}

void HostEndRecord(FMExternCallStruct *record)
{
    memset(record, kRecordFill, sizeof *record);
    record->setHandleSize = DeadSetHandleSize;
    record->getHandleSize = DeadGetHandleSize;
    record->lastMemoryError = DeadLastMemoryError;
}

intptr_t HostInit(void)
{
    FMExternCallStruct record;
    HostRecord(&record, kFMCallInit, 0, NULL, 0);
    HostCall(&record);
    // Must be read before HostEndRecord, which overwrites the result with the fill byte.
    intptr_t answer = record.result;
    HostEndRecord(&record);
    return answer;
}

int32_t HostFunctionIndex(const char *name)
{
    // The last name found, for the plug-in it was found in: a test or a
    // fuzz target calls one function many times over.
    static char last_name[64];
    static void *last_instance;
    static int32_t last_index = -1;
    // The index test keeps the cache unused until a first name is found. Failed lookups are not
    // cached, so an unknown name scans the whole range each time.
    if (last_index >= 0 && last_instance == HostInstance() && strcmp(last_name, name) == 0)
        return last_index;
    char text[kAnswerSize];
    for (int32_t i = 0; i < kMostFunctions; i++) {
        // An index that yields no text is skipped rather than ending the scan, so gaps in the
        // numbering do no harm.
        if (HostFunctionName(i, text, (int)sizeof text) > 0 && strcmp(text, name) == 0) {
            // A name of 64 characters or more would not fit with its terminator; it is still
            // found, but scanned for on every call.
            if (strlen(name) < sizeof last_name) {
                strcpy(last_name, name);
                last_instance = HostInstance();
                last_index = i;
            }
            return i;
        }
    }
    return -1;
}

// The first and last bytes of the record (and the band in front of it,
// band bytes long) that differ from before.
static void NoteRecordChange(const unsigned char *now, const unsigned char *before, size_t span,
                             int32_t band, HostAnswer *answer)
{
    for (size_t i = 0; i < span; i++) {
        if (now[i] == before[i])
            continue;
        // Offsets count from the record, not the band: with a band of 64, byte 60 gives -4 and
        // byte 64 gives 0. This is overwritten at each difference, while the first offset is set
        // once.
        answer->record_last_changed_at = (int32_t)i - band;
        if (answer->record_changed_at == kRecordKept) {
            answer->record_changed_at = answer->record_last_changed_at;
            answer->record_was = before[i];
            answer->record_became = now[i];
        }
    }
}

int HostSend(const HostRequest &request, HostAnswer *answer, FMExternCallStruct *guarded)
{
    memset(answer, 0, sizeof *answer);
    answer->record_changed_at = answer->record_last_changed_at = kRecordKept;
    int32_t index = HostFunctionIndex(request.function);
    if (index < 0) {
        fprintf(stderr, "%s names no external function \"%s\"\n", kHostFunctionSource,
                request.function);
        return 0;
    }
    FMHandle parameter = HostNewHandle(request.parameter, request.size);
    FMHandle result = HostNewHandle("HOST", 4);
    if (parameter == NULL || result == NULL) {
        fprintf(stderr, "the host's handle table has no room for a request\n");
        // HostFreeHandle ignores NULL, so this releases whichever of the two was made.
        HostFreeHandle(parameter);
        HostFreeHandle(result);
        return 0;
    }
    HostReportSize(parameter, request.reported);
    FMExternCallStruct local;
    FMExternCallStruct *record = guarded ? guarded : &local;
    // A guarded record's band is filled anew: an earlier call may have
    // written to it.
    unsigned char *start = (unsigned char *)record - (guarded ? kRecordBand : 0);
    size_t span = (guarded ? kRecordBand : 0) + sizeof *record;
    memset(start, kRecordFill, span);
    HostRecord(record, kFMCallExternal, (uint32_t)index, parameter, (intptr_t)result);
    if (request.edit)
        request.edit(record, request.edit_context);
    // Taken after the edit, so that the caller's own changes are not counted as writes by the
    // plug-in.
    unsigned char before[kRecordBand + sizeof(FMExternCallStruct)];
    memcpy(before, start, span);

    HostCounts counts = host_counts;
    int fail_before = host_fail_resize;
    // A request can only switch failure on; a switch the caller had already set stays in force,
    // and is put back after the call.
    if (request.fail_resize)
        host_fail_resize = 1;
    HostCall(record);
    host_fail_resize = fail_before;

    answer->counts.setHandleSize = host_counts.setHandleSize - counts.setHandleSize;
    answer->counts.getHandleSize = host_counts.getHandleSize - counts.getHandleSize;
    answer->counts.lastMemoryError = host_counts.lastMemoryError - counts.lastMemoryError;
    // Without a resize in this call the global still holds an earlier request's size, so -1 is
    // given instead.
    answer->counts.last_set_size =
        answer->counts.setHandleSize > 0 ? host_counts.last_set_size : -1;
    // Byte by byte only when something changed.
    if (memcmp(start, before, span) != 0)
        NoteRecordChange(start, before, span, guarded ? kRecordBand : 0, answer);
    answer->size = HostContent(result, answer->text, (int32_t)sizeof answer->text);
    // The real size is compared first, so memcmp never runs past a shrunken handle. The data
    // pointer is fetched anew because a resize may have moved it.
    answer->parameter_kept =
        HostSize(parameter) == request.size &&
        (request.size == 0 || memcmp(*parameter, request.parameter, (size_t)request.size) == 0);
    // Only after the comparison above, since this overwrites the record; a guarded block itself
    // remains the caller's to free.
    HostEndRecord(record);
    HostFreeHandle(parameter);
    HostFreeHandle(result);
    return 1;
}

int32_t HostCallByName(const char *function, const void *parameter, int32_t size, char *answer,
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
        // Limited by both buffers: 20 bytes into an answer_size of 10 copies 9 and a terminator.
        // The return value is still 20, so a caller can tell that the text was cut.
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

int32_t HostCallByName(const char *function, const char *text, char *answer, int32_t answer_size)
{
    return HostCallByName(function, text, (int32_t)strlen(text), answer, answer_size);
}
