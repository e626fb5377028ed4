// The host's text handles: one table of slots, each a handle the host made,
// with a choice of how the bytes behind it are allocated. Builds for Windows
// and natively; nothing here needs a window.
#ifndef KEYVANE_HANDLES_H
#define KEYVANE_HANDLES_H

#include <stddef.h>
#include <stdint.h>

#include "fmextern.h"

// How the bytes of handles made from now on are allocated.
enum HandleAllocation {
    // Against a no-access page: reading one byte past the data faults at
    // once. Every resize moves the data, so a kept pointer faults too.
    kAllocGuarded,
    // A heap block of exactly the size, so that AddressSanitizer sees every
    // over-read. Every resize moves the data.
    kAllocExact,
    // A fixed buffer of kFixedCapacity bytes in the slot itself: no
    // allocation and no move, so the host costs next to nothing. A resize
    // past the capacity fails.
    kAllocFixed
};
enum { kFixedCapacity = 1024 };

// Guarded on Windows, exact natively.
void HostAllocation(HandleAllocation how);
HandleAllocation HostAllocationNow(void);

// How getHandleSize reports a handle's size: its real size, or another.
struct SizeReport {
    int forced;
    int32_t size;
};
constexpr SizeReport kRealSize = {0, 0};
constexpr SizeReport ForcedSize(int32_t reported)
{
    return SizeReport{1, reported};
}

// A handle holding a copy of size bytes; NULL when the table is full or the
// memory cannot be had.
FMHandle HostNewHandle(const void *bytes, int32_t size);
FMHandle HostNewText(const char *text);
void HostFreeHandle(FMHandle handle);
// Frees every handle still held, between test cases and fuzz inputs.
void HostFreeAll(void);

// 1 when handle is a live handle of this table. Every other function here
// and every callback refuses any other pointer: it reports the fault and
// ends the process with a failure, instead of reading through it.
int HostOwns(FMHandle handle);

// The number of bytes the handle really holds.
int32_t HostSize(FMHandle handle);
// What getHandleSize answers for it.
int32_t HostReported(FMHandle handle);
// Makes getHandleSize report the size as report says (ForcedSize(n): n,
// whatever the data holds); the data keeps its real size.
void HostReportSize(FMHandle handle, SizeReport report);
// Gives the handle size bytes, keeping what fits; the size is then reported
// as it is. 0 when that cannot be done, with the handle left as it was.
int HostResize(FMHandle handle, int32_t size);

// Copies the handle's bytes, NUL-terminated and cut to text_size - 1, into
// text; gives the handle's real size.
int32_t HostContent(FMHandle handle, char *text, int32_t text_size);

// Reports a fault of whoever called the host (what, and the handle) and
// ends the process with a failure.
void HostFault(const char *what, const void *handle);

// A block of size bytes that ends where a no-access page begins.
struct GuardedBlock {
    unsigned char *data;
    size_t size;
    unsigned char *guard; // the first byte that faults
    void *region;
    size_t region_size;
};
// 0 when the memory cannot be had.
int GuardedAlloc(GuardedBlock *block, size_t size);
void GuardedFree(GuardedBlock *block);

#endif
