// A host of our own for the plug-in: it answers the three callbacks over the
// handle table, fills call records the way the database host does and calls
// external functions by name, with the index the plug-in's string table
// gives each name. Every test, the soak, the benchmark and the demo drive
// the plug-in through it, and know it only through the interface that the
// database host defines (fmextern.h). It builds natively too, where the
// plug-in's code is linked in instead of loaded (load.h).
#ifndef KEYVANE_FMHOST_H
#define KEYVANE_FMHOST_H

#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "fmextern.h"
#include "handles.h"
#include "load.h"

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

// Ends a record once its request has returned, as a host that builds each
// record for one call (on its stack) does: every byte is overwritten, and
// its callbacks report a fault, naming the callback, and end the process.
// A plug-in that calls back through a finished request's record is caught.
void HostEndRecord(FMExternCallStruct *record);

// Sends the initialise request; gives the value the plug-in answered.
intptr_t HostInit(void);

// The index of the external function that a calculation calls by this
// name: the name's string identifier in the plug-in's string table less
// kFirstFunctionString (see load.h). -1 when the plug-in names no such
// function.
int32_t HostFunctionIndex(const char *name);

// An external-function request as the host makes it.
struct HostRequest {
    const char *function;  // the function's name, as a calculation calls it
    const void *parameter; // the parameter handle's bytes
    int32_t size;
    SizeReport reported; // how getHandleSize reports the parameter
    int fail_resize;     // setHandleSize fails during the call
    // For requests no calculation makes: called with the filled record just
    // before the call, to give it another kind, index, instance or host
    // version. NULL for none.
    void (*edit)(FMExternCallStruct *record, const void *context) = NULL;
    const void *edit_context = NULL;
};

// Room for every answer a function gives, and more.
enum { kAnswerSize = 1100 };

// Where a request's record kept every byte.
enum { kRecordKept = INT32_MIN };

// What the host can tell after a request.
struct HostAnswer {
    int32_t size;                            // the result handle's size afterwards
    char text[kAnswerSize];                  // its bytes, NUL-terminated (cut to fit)
    int parameter_kept;                      // the parameter handle kept its size and bytes
    HostCounts counts;                       // callbacks made during the call, nested ones included
    int32_t record_changed_at;               // kRecordKept, or the first byte, from the record's
                                             // start, that the call changed (in the band in
                                             // front of a guarded record: negative)
    int32_t record_last_changed_at;          // and the last one
    unsigned char record_was, record_became; // the first one before and after
};

// Makes the request with a parameter handle of those bytes and a result
// handle that starts as the text "HOST", so an untouched result reads back
// as that; ends the record (HostEndRecord) and frees both afterwards. With a guarded record
// (HostGuardedRecord) the request is made in it, its band filled anew, else in one on the stack;
// either way the answer tells whether the call wrote to it. Gives 0, with the reason on stderr,
// when the plug-in names no such function or the handles cannot be had.
int HostSend(const HostRequest &request, HostAnswer *answer, FMExternCallStruct *record = NULL);

// The short form: calls the external function of that name with the text
// and copies the answer, NUL-terminated, into answer. Returns the answer's
// length in bytes, or -1 when the request could not be made.
int32_t HostCallByName(const char *function, const char *text, char *answer, int32_t answer_size);
// The same with a parameter of any bytes.
int32_t HostCallByName(const char *function, const void *parameter, int32_t size, char *answer,
                       int32_t answer_size);

#endif
