/*
 * Plays the host for the plug-in: it hands out memory handles from a fixed table of slots, offers
 * the three memory callbacks through a call record, and calls the plug-in's entry point with it.
 * Callbacks and helpers look a handle up in that table, so a stray or freed one ends the run. Call
 * counts, the last memory error and the switch that makes resizes fail are shared by all requests
 * until they are reset. The rest copies and compares the plug-in's global state, so that a test
 * can tell which byte a call changed.
 */
#include "fakehost.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugin.h"

FakeCounts fakecounts;
int fakefailresize;
DisplayCalls displaycalls;

// Set by each resize, to zero on success, and kept until the next resize or fakeresetcounts.
static int16_t memoryerror;

// Each handle is a slot whose first member is the data pointer, so the
// handle (a pointer to that pointer) also finds its slot.
struct FakeSlot {
    unsigned char *data;
    int32_t size;
    // The size told to the plug-in while forced is set; size stays the true length of the block.
    int32_t reported;
    int forced;
    int used;
};
static FakeSlot slots[64];

static void hostfault(const char *what, FMHandle handle)
{
    fprintf(stderr, "fake host: %s (handle %p)\n", what, (void *)handle);
    abort();
}

// Compares addresses only and never reads through the handle, so even a wild pointer is reported
// rather than followed. A freed slot still matches by address, which is why used is checked as
// well.
static FakeSlot *slotof(FMHandle handle)
{
    for (FakeSlot &slot : slots) {
        if (handle == &slot.data) {
            if (!slot.used)
                hostfault("handle used after it was freed", handle);
            return &slot;
        }
    }
    hostfault("not a handle of this host", handle);
    return nullptr;
}

// Exactly size bytes, so that one byte more is outside the block. A block
// of 0 bytes is still a distinct allocation that no access may touch.
static unsigned char *exactalloc(int32_t size)
{
    unsigned char *data = (unsigned char *)malloc(size > 0 ? (size_t)size : 0);
    if (data == nullptr && size > 0) {
        fprintf(stderr, "fake host: out of memory for %d bytes\n", (int)size);
        abort();
    }
    return data;
}

static void FMX_STDCALL fakeSetHandleSize(FMHandle handle, int32_t size)
{
    // Counted before the failure switch is looked at, so a refused resize shows in the counts too.
    fakecounts.setHandleSize++;
    fakecounts.lastSetSize = size;
    FakeSlot *slot = slotof(handle);
    if (size < 0)
        hostfault("setHandleSize with a negative size", handle);
    // A refused resize leaves the block, its size and a forced report as they were.
    if (fakefailresize) {
        memoryerror = -108;
        return;
    }
    // The data moves on every resize, so a plug-in that kept the old pointer
    // writes to freed memory.
    unsigned char *data = exactalloc(size);
    // Growing from 4 to 7 bytes keeps 4 and leaves the last 3 uninitialised; shrinking from 7 to 4
    // keeps the first 4. With nothing to keep the copy is skipped, since a block of 0 bytes may be
    // a null pointer.
    int32_t keep = slot->size < size ? slot->size : size;
    if (keep > 0)
        memcpy(data, slot->data, (size_t)keep);
    free(slot->data);
    slot->data = data;
    slot->size = size;
    // Once the block has really been resized, the host reports its true size again.
    slot->forced = 0;
    memoryerror = 0;
}

static int32_t FMX_STDCALL fakeGetHandleSize(FMHandle handle)
{
    fakecounts.getHandleSize++;
    FakeSlot *slot = slotof(handle);
    return slot->forced ? slot->reported : slot->size;
}

static int16_t FMX_STDCALL fakeLastMemoryError(void)
{
    fakecounts.lastMemoryError++;
    return memoryerror;
}

FMHandle fakenewhandle(const void *bytes, int32_t size)
{
    for (FakeSlot &slot : slots) {
        if (slot.used)
            continue;
        memset(&slot, 0, sizeof slot);
        slot.data = exactalloc(size);
        slot.size = size;
        slot.used = 1;
        if (size > 0)
            memcpy(slot.data, bytes, (size_t)size);
        // The address of the slot's member, not of the block, so the handle stays valid when a
        // resize moves the data.
        return &slot.data;
    }
    fprintf(stderr, "fake host: no free handle slot\n");
    abort();
}

FMHandle fakenewtext(const std::string &bytes)
{
    return fakenewhandle(bytes.data(), (int32_t)bytes.size());
}

void fakefreehandle(FMHandle handle)
{
    if (handle == nullptr)
        return;
    FakeSlot *slot = slotof(handle);
    free(slot->data);
    // Clearing used is what makes slotof reject this handle from now on.
    memset(slot, 0, sizeof *slot);
}

void fakefreeall(void)
{
    for (FakeSlot &slot : slots) {
        if (slot.used)
            free(slot.data);
        memset(&slot, 0, sizeof slot);
    }
}

// Changes only what getHandleSize answers, until a resize succeeds. A block of 3 bytes forced to
// 300 still has 3, so reading as many as reported leaves the allocation.
void fakeforcesize(FMHandle handle, int32_t reported)
{
    FakeSlot *slot = slotof(handle);
    slot->forced = 1;
    slot->reported = reported;
}

int32_t fakesize(FMHandle handle)
{
    return slotof(handle)->size;
}

// Goes by the true size, so zero bytes inside the block are kept and a forced size has no effect.
std::string fakecontent(FMHandle handle)
{
    FakeSlot *slot = slotof(handle);
    return std::string((const char *)slot->data, (size_t)slot->size);
}

void fakerecord(FMExternCallStruct *record, unsigned char kind, uint32_t functionId,
                FMHandle parameter, intptr_t result)
{
    memset(record, 0, sizeof *record);
    record->callKind = kind;
    record->functionId = functionId;
    record->parameterHandle = parameter;
    record->result = result;
    record->setHandleSize = fakeSetHandleSize;
    record->getHandleSize = fakeGetHandleSize;
    record->lastMemoryError = fakeLastMemoryError;
}

void fakeresetcounts(void)
{
    memset(&fakecounts, 0, sizeof fakecounts);
    // Tells "no resize asked for" from a resize to 0 bytes. The failure switch is not reset here.
    fakecounts.lastSetSize = -1;
    memoryerror = 0;
}

std::string fakerequest(uint32_t functionId, const std::string &parameter)
{
    FMHandle p = fakenewtext(parameter);
    // A result the plug-in never writes reads back as "HOST", which tells it from one set to
    // empty.
    FMHandle r = fakenewtext("HOST");
    FMExternCallStruct record;
    fakerecord(&record, kFMCallExternal, functionId, p, (intptr_t)r);
    FMExternCallProc(&record);
    std::string answer = fakecontent(r);
    fakefreehandle(p);
    fakefreehandle(r);
    return answer;
}

// Shows nothing and only notes the call. The handles are kept as plain pointers and may have been
// freed by the time a test looks at them.
void Display(FMHandle parameter, FMHandle result)
{
    displaycalls.count++;
    displaycalls.parameter = parameter;
    displaycalls.result = result;
}

void displayreset(void)
{
    memset(&displaycalls, 0, sizeof displaycalls);
}

PluginState pluginstate(void)
{
    PluginState s;
    s.callptr = gFMExternCallPtr;
    memcpy(s.thecaption, thecaption, sizeof s.thecaption);
    memcpy(s.mystore, mystore, sizeof s.mystore);
    memcpy(s.thevalue, thevalue, sizeof s.thevalue);
    memcpy(s.myplus, myplus, sizeof s.myplus);
    memcpy(s.myminus, myminus, sizeof s.myminus);
    s.xcoord = xcoord;
    s.ycoord = ycoord;
    return s;
}

static std::string bufferdifference(const char *name, const char *expected, const char *seen,
                                    size_t size)
{
    if (memcmp(expected, seen, size) == 0)
        return "";
    for (size_t i = 0; i < size; i++) {
        if (expected[i] != seen[i]) {
            char text[160];
            snprintf(text, sizeof text, "%s[%zu]: expected 0x%02X, got 0x%02X", name, i,
                     (unsigned char)expected[i], (unsigned char)seen[i]);
            return text;
        }
    }
    return "";
}

// Stops at the first difference, in the order pointer, coordinates, buffers. If both myminus[3]
// and thevalue[200] differ, only thevalue[200] is named.
std::string statedifference(const PluginState &expected, const PluginState &seen)
{
    char text[160];
    if (expected.callptr != seen.callptr) {
        snprintf(text, sizeof text, "gFMExternCallPtr: expected %p, got %p",
                 (void *)expected.callptr, (void *)seen.callptr);
        return text;
    }
    if (expected.xcoord != seen.xcoord || expected.ycoord != seen.ycoord) {
        snprintf(text, sizeof text, "xcoord/ycoord: expected %d/%d, got %d/%d",
                 (int)expected.xcoord, (int)expected.ycoord, (int)seen.xcoord, (int)seen.ycoord);
        return text;
    }
    std::string d = bufferdifference("thecaption", expected.thecaption, seen.thecaption, 1024);
    if (d.empty())
        d = bufferdifference("mystore", expected.mystore, seen.mystore, 1024);
    if (d.empty())
        d = bufferdifference("thevalue", expected.thevalue, seen.thevalue, 256);
    if (d.empty())
        d = bufferdifference("myplus", expected.myplus, seen.myplus, 1024);
    if (d.empty())
        d = bufferdifference("myminus", expected.myminus, seen.myminus, 1024);
    return d;
}

std::string signbufferfault(const char *buffer, size_t size, char sign)
{
    static const char zeros[1024] = {0};
    // One comparison settles the usual case; with size 1 it compares no bytes, so the sign alone
    // passes. Buffers longer than the zeros go through the loop below.
    if (size <= sizeof zeros && buffer[0] == sign && memcmp(buffer + 1, zeros, size - 1) == 0)
        return "";
    char text[160];
    if (buffer[0] != sign) {
        snprintf(text, sizeof text, "byte 0: expected '%c', got 0x%02X", sign,
                 (unsigned char)buffer[0]);
        return text;
    }
    for (size_t i = 1; i < size; i++) {
        if (buffer[i] != '\0') {
            snprintf(text, sizeof text, "byte %zu: expected 0x00, got 0x%02X", i,
                     (unsigned char)buffer[i]);
            return text;
        }
    }
    return "";
}

// Zeroes the globals first and then makes the init call, so what remains is what init itself sets
// up. Handles still in use are not freed.
void pluginfresh(void)
{
    gFMExternCallPtr = nullptr;
    memset(thecaption, 0, sizeof thecaption);
    memset(mystore, 0, sizeof mystore);
    memset(thevalue, 0, sizeof thevalue);
    memset(myplus, 0, sizeof myplus);
    memset(myminus, 0, sizeof myminus);
    xcoord = 0;
    ycoord = 0;
    FMExternCallStruct record;
    fakerecord(&record, kFMCallInit, 0, nullptr, 0);
    FMExternCallProc(&record);
    // The record lives on this function's stack, so no pointer to it may outlast the call.
    gFMExternCallPtr = nullptr;
    // Comes after the init call, so that nothing init did is counted against the test.
    fakeresetcounts();
    displayreset();
}

// The backslash is escaped too, so an escape in the output can't be mistaken for text: a 1
// followed by a line feed gives 1\x0A, and a lone backslash gives \x5C.
std::string printable(const std::string &bytes)
{
    std::string out;
    // Taken as unsigned, so that a byte such as 0xC3 prints as two digits and not as a
    // sign-extended negative number.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}
