// A host of our own for the window-free code built for this machine: text
// handles in exactly sized heap blocks (so AddressSanitizer sees a read one
// past the data), the three callbacks with call counts and a switch that
// makes resizing fail, call records filled the way the database host fills
// them, and the recording Display that every program linking keyvane_core
// needs in place of the keypad window.
#ifndef KEYVANE_FAKEHOST_H
#define KEYVANE_FAKEHOST_H

#include <stdint.h>

#include <string>

#include "fmextern.h"

// How often each callback has been called since the last fakeresetcounts,
// and the size last asked of setHandleSize.
struct FakeCounts {
    int setHandleSize;
    int getHandleSize;
    int lastMemoryError;
    int32_t lastSetSize;
};
extern FakeCounts fakecounts;

// While set, setHandleSize leaves the handle as it is and lastMemoryError
// reports a memory error.
extern int fakefailresize;

// A handle holding a copy of size bytes in a block of exactly that size.
FMHandle fakenewhandle(const void *bytes, int32_t size);
FMHandle fakenewtext(const std::string &bytes);
void fakefreehandle(FMHandle handle);
// Frees every handle still held, between test cases and fuzz inputs.
void fakefreeall(void);
// Makes getHandleSize report this size; the block keeps its real size.
void fakeforcesize(FMHandle handle, int32_t reported);
int32_t fakesize(FMHandle handle);
std::string fakecontent(FMHandle handle);

// A zeroed record with the callbacks filled in.
void fakerecord(FMExternCallStruct *record, unsigned char kind, uint32_t functionId,
                FMHandle parameter, intptr_t result);
void fakeresetcounts(void);

// Calls external function functionId through FMExternCallProc with the
// given parameter bytes and a result handle that starts as "HOST"; gives
// the result handle's content afterwards.
std::string fakerequest(uint32_t functionId, const std::string &parameter);

// What the Display double has seen since the last displayreset.
struct DisplayCalls {
    int count;
    FMHandle parameter;
    FMHandle result;
};
extern DisplayCalls displaycalls;
void displayreset(void);

// A copy of all shared plug-in state, to tell what a call changed.
struct PluginState {
    FMExternCallStruct *callptr;
    char thecaption[1024];
    char mystore[1024];
    char thevalue[256];
    char myplus[1024];
    char myminus[1024];
    int32_t xcoord;
    int32_t ycoord;
};
PluginState pluginstate(void);
// Empty when equal; otherwise names the first field and byte that differ.
std::string statedifference(const PluginState &expected, const PluginState &seen);

// Empty when buffer holds sign followed by zero bytes to its end; otherwise
// says which byte is wrong.
std::string signbufferfault(const char *buffer, size_t size, char sign);

// Zeroes all shared state, as at load, then sends the initialise request.
void pluginfresh(void);

// A readable form of bytes for failure messages: printable ASCII as it is,
// everything else as \xNN.
std::string printable(const std::string &bytes);

#endif
