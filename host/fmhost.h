// A host of our own for the plug-in: it answers the three callbacks over the
// handle table, fills call records the way the database host does, sends
// requests by function index and, on Windows, loads the library and catches
// the faults that wine would swallow. Every test, the soak, the benchmark
// and the demo drive the plug-in through it. Everything but the loading
// builds natively too, where the plug-in's code is linked in instead.
#ifndef KEYVANE_FMHOST_H
#define KEYVANE_FMHOST_H

#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "fmextern.h"
#include "handles.h"
#include "plugin.h"

// How often each callback has been called since the last HostResetCounts,
// and the size last asked of setHandleSize (-1 before any).
struct HostCounts {
    int setHandleSize;
    int getHandleSize;
    int lastMemoryError;
    int32_t last_set_size;
};
extern HostCounts host_counts;
// Also clears the memory error that lastMemoryError reports.
void HostResetCounts(void);

// While set, setHandleSize leaves the handle as it is and lastMemoryError
// reports kHostMemoryError.
extern int host_fail_resize;
enum { kHostMemoryError = -108 };

// The callbacks a record carries. They refuse a handle the table did not
// make (see HostOwns) and a negative size.
void FMX_STDCALL HostSetHandleSize(FMHandle handle, int32_t size);
int32_t FMX_STDCALL HostGetHandleSize(FMHandle handle);
int16_t FMX_STDCALL HostLastMemoryError(void);

// The host version every record carries.
enum { kHostVersion = 0x0500 };

// Call records are filled with this byte wherever the plug-in has no
// business, so that a stray write shows as a changed byte.
const unsigned char kRecordFill = 0xA5;

// A record as the database host fills it: the host version, the request,
// the plug-in's instance and the callbacks above; every unused byte
// kRecordFill.
void HostRecord(FMExternCallStruct *record, unsigned char kind, uint32_t function_id,
                FMHandle parameter, intptr_t result);

// A record that ends just before a no-access page, behind a band of
// kRecordBand bytes of kRecordFill: reading past the record faults, and a
// write in front of it shows in the band. block->data is the band, and
// block->size covers band and record. NULL when no memory can be had.
enum { kRecordBand = 64 };
FMExternCallStruct *HostGuardedRecord(GuardedBlock *block);

// Passes the record to the plug-in's entry point.
void HostCall(FMExternCallStruct *record);

// Sends the initialise request; gives the value the plug-in answered.
intptr_t HostInit(void);

// An external-function request as the host makes it.
struct HostRequest {
    uint32_t function;     // a FunctionIndex, or any other index
    const void *parameter; // the parameter handle's bytes
    int32_t size;
    SizeReport reported; // how getHandleSize reports the parameter
    int fail_resize;     // setHandleSize fails during the call
};

// What the host can tell after a request.
struct HostAnswer {
    int32_t size;       // the result handle's size afterwards
    char text[1100];    // its bytes, NUL-terminated (cut to fit)
    int parameter_kept; // the parameter handle kept its size and bytes
    HostCounts counts;  // callbacks made during the call
};

// Makes the request with a parameter handle of those bytes and a result
// handle that starts as the text "HOST", so an untouched result reads back
// as that; frees both afterwards. Gives 0 when the handles cannot be had.
int HostSend(const HostRequest &request, HostAnswer *answer);

// The short form: calls external function `function` with the parameter
// bytes and copies the answer, NUL-terminated, into answer. Returns the
// answer's length in bytes.
int32_t CallFunction(uint32_t function, const void *parameter, int32_t size, char *answer,
                     int32_t answer_size);

// The entry point requests go to: natively the linked plug-in's, on
// Windows the loaded one's.
typedef void(FMX_CDECL *HostEntryProc)(FMExternCallStruct *);
HostEntryProc HostEntry(void);

#if defined(_WIN32)
// Loads the plug-in; 0 when the file or its export is missing.
int HostLoad(const char *path);
HMODULE HostModule(void);

// Reads the string resource id of the loaded plug-in into text.
int HostString(unsigned id, char *text, int size);

// Installs a first-chance handler that reports any fault and ends the
// process with a failure, since wine swallows faults in window procedures.
void HostCatchFaults(void);
#endif

#endif
