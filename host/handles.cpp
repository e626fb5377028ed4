#include "handles.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

// Each handle is a slot whose first member is the data pointer, so the
// handle (a pointer to that pointer) also finds its slot, and a pointer
// that is not the start of a live slot is no handle of ours.
struct HandleSlot {
    unsigned char *data;
    int32_t size;
    SizeReport report;
    HandleAllocation how;
    int used;
    GuardedBlock block;
    unsigned char fixed[kFixedCapacity];
};
static HandleSlot slots[256];
static const size_t kSlots = sizeof slots / sizeof slots[0];
// One past the highest slot in use: taking a slot raises it, freeing the
// top one lowers it past every free slot below, so that HostFreeAll looks
// only at the slots that were given out.
static size_t slots_end;

#if defined(_WIN32)
static HandleAllocation allocation = kAllocGuarded;
#else
static HandleAllocation allocation = kAllocExact;
#endif

void HostAllocation(HandleAllocation how)
{
    allocation = how;
}

HandleAllocation HostAllocationNow(void)
{
    return allocation;
}

void HostFault(const char *what, const void *handle)
{
    fprintf(stderr, "host: %s (handle %p)\n", what, handle);
    fflush(stderr);
    abort();
}

static HandleSlot *LiveSlot(FMHandle handle)
{
    uintptr_t at = (uintptr_t)handle;
    uintptr_t first = (uintptr_t)&slots[0];
    if (at < first || at >= (uintptr_t)(slots + kSlots))
        return NULL;
    if ((at - first) % sizeof(HandleSlot) != 0)
        return NULL;
    HandleSlot *slot = (HandleSlot *)handle;
    return slot->used ? slot : NULL;
}

static HandleSlot *SlotOf(FMHandle handle)
{
    HandleSlot *slot = LiveSlot(handle);
    if (slot == NULL)
        HostFault("not a live handle of this host", handle);
    return slot;
}

int HostOwns(FMHandle handle)
{
    return LiveSlot(handle) != NULL;
}

static size_t PageSize(void)
{
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return (size_t)sysconf(_SC_PAGESIZE);
#endif
}

int GuardedAlloc(GuardedBlock *block, size_t size)
{
    memset(block, 0, sizeof *block);
    size_t page = PageSize();
    size_t body = (size + page - 1) / page * page;
    if (body == 0)
        body = page;
#if defined(_WIN32)
    unsigned char *base =
        (unsigned char *)VirtualAlloc(NULL, body + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (base == NULL)
        return 0;
    DWORD old;
    if (!VirtualProtect(base + body, page, PAGE_NOACCESS, &old)) {
        VirtualFree(base, 0, MEM_RELEASE);
        return 0;
    }
#else
    void *mapped =
        mmap(NULL, body + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return 0;
    unsigned char *base = (unsigned char *)mapped;
    if (mprotect(base + body, page, PROT_NONE) != 0) {
        munmap(base, body + page);
        return 0;
    }
#endif
    block->region = base;
    block->region_size = body + page;
    block->guard = base + body;
    block->data = block->guard - size;
    block->size = size;
    return 1;
}

void GuardedFree(GuardedBlock *block)
{
    if (block->region) {
#if defined(_WIN32)
        VirtualFree(block->region, 0, MEM_RELEASE);
#else
        munmap(block->region, block->region_size);
#endif
    }
    memset(block, 0, sizeof *block);
}

// Bytes for a slot as it is allocated; 0 when they cannot be had. The slot
// keeps its old bytes until the caller releases them.
static int TakeBytes(HandleSlot *slot, HandleAllocation how, int32_t size, unsigned char **data,
                     GuardedBlock *block)
{
    memset(block, 0, sizeof *block);
    switch (how) {
    case kAllocGuarded:
        if (!GuardedAlloc(block, (size_t)size))
            return 0;
        *data = block->data;
        return 1;
    case kAllocExact:
        // AddressSanitizer lets the first byte of a block of 0 bytes be
        // read, so an empty handle's data is a no-access page instead.
        if (size == 0)
            return TakeBytes(slot, kAllocGuarded, 0, data, block);
        *data = (unsigned char *)malloc((size_t)size);
        return *data != NULL;
    case kAllocFixed:
        if (size > kFixedCapacity)
            return 0;
        *data = slot->fixed;
        return 1;
    }
    return 0;
}

static void ReleaseBytes(HandleAllocation how, unsigned char *data, GuardedBlock *block)
{
    if (block->region)
        GuardedFree(block);
    else if (how == kAllocExact)
        free(data);
}

FMHandle HostNewHandle(const void *bytes, int32_t size)
{
    if (size < 0)
        return NULL;
    for (size_t i = 0; i < kSlots; i++) {
        HandleSlot &slot = slots[i];
        if (slot.used)
            continue;
        memset(&slot, 0, sizeof slot - sizeof slot.fixed);
        if (!TakeBytes(&slot, allocation, size, &slot.data, &slot.block))
            return NULL;
        slot.how = allocation;
        slot.size = size;
        slot.report = kRealSize;
        slot.used = 1;
        if (size > 0)
            memcpy(slot.data, bytes, (size_t)size);
        if (i >= slots_end)
            slots_end = i + 1;
        return &slot.data;
    }
    return NULL;
}

FMHandle HostNewText(const char *text)
{
    return HostNewHandle(text, (int32_t)strlen(text));
}

void HostFreeHandle(FMHandle handle)
{
    if (handle == NULL)
        return;
    HandleSlot *slot = SlotOf(handle);
    ReleaseBytes(slot->how, slot->data, &slot->block);
    slot->used = 0;
    slot->data = NULL;
    while (slots_end > 0 && !slots[slots_end - 1].used)
        slots_end--;
}

void HostFreeAll(void)
{
    // From the top down, so that each free lowers the end by one.
    for (size_t i = slots_end; i-- > 0;) {
        if (slots[i].used)
            HostFreeHandle(&slots[i].data);
    }
}

int32_t HostSize(FMHandle handle)
{
    return SlotOf(handle)->size;
}

int32_t HostReported(FMHandle handle)
{
    HandleSlot *slot = SlotOf(handle);
    return slot->report.forced ? slot->report.size : slot->size;
}

void HostReportSize(FMHandle handle, SizeReport report)
{
    SlotOf(handle)->report = report;
}

int HostResize(FMHandle handle, int32_t size)
{
    HandleSlot *slot = SlotOf(handle);
    if (size < 0)
        return 0;
    if (slot->how == kAllocFixed) {
        if (size > kFixedCapacity)
            return 0;
    } else {
        // The data moves on every resize, so a caller that kept the old
        // pointer reaches freed memory.
        unsigned char *data = NULL;
        GuardedBlock block;
        if (!TakeBytes(slot, slot->how, size, &data, &block))
            return 0;
        int32_t keep = slot->size < size ? slot->size : size;
        if (keep > 0)
            memcpy(data, slot->data, (size_t)keep);
        ReleaseBytes(slot->how, slot->data, &slot->block);
        slot->data = data;
        slot->block = block;
    }
    slot->size = size;
    slot->report = kRealSize;
    return 1;
}

int32_t HostContent(FMHandle handle, char *text, int32_t text_size)
{
    HandleSlot *slot = SlotOf(handle);
    if (text_size <= 0)
        return slot->size;
    int32_t n = slot->size < text_size - 1 ? slot->size : text_size - 1;
    if (n > 0)
        memcpy(text, slot->data, (size_t)n);
    text[n] = '\0';
    return slot->size;
}
