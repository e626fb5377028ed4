// The host's side of the plug-in interface: the call record it passes on
// every request, its text handles and the callbacks that size them.
#ifndef KEYVANE_FMEXTERN_H
#define KEYVANE_FMEXTERN_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#define FMX_STDCALL __stdcall
#define FMX_CDECL   __cdecl
#else
#define FMX_STDCALL
#define FMX_CDECL
#endif

// A handle points to a pointer to counted bytes; the count is the handle's
// size, and no terminating NUL is stored.
typedef unsigned char **FMHandle;

// setHandleSize gives a handle a new size, keeping its bytes up to the
// smaller of the two sizes, and the host may move the bytes to do it: a
// pointer to them (*handle) read before a resize is stale after it and
// must be read again. lastMemoryError answers nonzero when the last resize
// failed, and then nothing is to be written through the handle.
typedef void(FMX_STDCALL *FMSetHandleSizeProc)(FMHandle handle, int32_t size);
typedef int32_t(FMX_STDCALL *FMGetHandleSizeProc)(FMHandle handle);
typedef int16_t(FMX_STDCALL *FMLastMemoryErrorProc)(void);

enum { kFMCallInit = 0, kFMCallExternal = 3 };

// Only the named fields are read or written; the filler keeps the 32-bit
// offsets the host lays them out at.
struct FMExternCallStruct {
    int16_t hostVersion;                   // 0
    unsigned char unused2[7];              // 2
    unsigned char callKind;                // 9
    unsigned char unused10[2];             // 10
    uint32_t functionId;                   // 12
    FMHandle parameterHandle;              // 16
    void *instanceHandle;                  // 20: the plug-in's module
    intptr_t result;                       // 24: init answer, or the result handle
    unsigned char unused28[8];             // 28
    FMSetHandleSizeProc setHandleSize;     // 36
    FMGetHandleSizeProc getHandleSize;     // 40
    unsigned char unused44[24];            // 44
    FMLastMemoryErrorProc lastMemoryError; // 68
};

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(offsetof(FMExternCallStruct, hostVersion) == 0, "hostVersion");
static_assert(offsetof(FMExternCallStruct, callKind) == 9, "callKind");
static_assert(offsetof(FMExternCallStruct, functionId) == 12, "functionId");
static_assert(offsetof(FMExternCallStruct, parameterHandle) == 16, "parameterHandle");
static_assert(offsetof(FMExternCallStruct, instanceHandle) == 20, "instanceHandle");
static_assert(offsetof(FMExternCallStruct, result) == 24, "result");
static_assert(offsetof(FMExternCallStruct, setHandleSize) == 36, "setHandleSize");
static_assert(offsetof(FMExternCallStruct, getHandleSize) == 40, "getHandleSize");
static_assert(offsetof(FMExternCallStruct, lastMemoryError) == 68, "lastMemoryError");
static_assert(sizeof(FMExternCallStruct) == 72, "record size");
#endif

extern "C" void FMX_CDECL FMExternCallProc(FMExternCallStruct *pb);

#endif
