// The benchmark's side of the plug-in interface: its clock, the libraries
// it loads (the plug-in and the baseline DLL), their call records and text
// handles. The handles are fixed buffers and the callbacks do no more than
// a host's must, so that their cost does not hide the plug-in's.
#ifndef KEYVANE_BENCH_BENCHHOST_H
#define KEYVANE_BENCH_BENCHHOST_H

#include <stddef.h>
#include <windows.h>

#include "fmextern.h"
#include "stats.h"

// Nanoseconds on the performance counter.
double benchnow(void);

typedef void(FMX_CDECL *EntryProc)(FMExternCallStruct *);

struct Library {
    const char *path;
    HMODULE module;
    EntryProc entry;
};

// Loads the library and sends it the initialise request; 0 (and a failed
// check) when the file, its entry point or its answer is wrong.
int loadlibrary(Library *lib, Checks *checks);
// Sends the initialise request again, which resets the plug-in's state.
void initialise(const Library *lib, Checks *checks);

// A text handle of the host's: the bytes in the handle itself.
struct BenchHandle {
    unsigned char *data; // first, so that &data is the FMHandle
    int32_t size;
    int32_t capacity;
    unsigned char bytes[1024];
};

// Makes the handle hold the text; gives it as an FMHandle.
FMHandle sethandle(BenchHandle *h, const char *text);
// Copies the handle's bytes into text, NUL-terminated and cut to fit.
void handletext(const BenchHandle *h, char *text, size_t size);

// An external-function request (or, with kFMCallInit, the initialise
// request) to lib, with the benchmark's callbacks.
void fillrecord(FMExternCallStruct *record, const Library *lib, unsigned char kind,
                uint32_t functionId, FMHandle parameter, FMHandle result);

#endif
