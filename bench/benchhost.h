// The benchmark's side of the plug-in interface: its clock, and the two
// libraries it loads (the plug-in, through the host library, and the
// baseline DLL beside it). Their records and text handles are the host
// library's, with handles in fixed buffers, so that the host's share of a
// call stays small and the same for both sides.
#ifndef KEYVANE_BENCH_BENCHHOST_H
#define KEYVANE_BENCH_BENCHHOST_H

#include <stdint.h>
#include <windows.h>

#include "fmextern.h"
#include "fmhost.h"
#include "stats.h"

// Nanoseconds on the performance counter.
double BenchNow(void);

struct Library {
    const HostPath *path;
    HMODULE module;
    HostEntryProc entry;
    char shown[4 * MAX_PATH]; // the path as the user names it (HostShownPath), set on loading
};

// Loads the plug-in (the host library's one) or another library of the
// same interface, and sends it the initialise request; 0 (and a failed
// check) when the file, its entry point or its answer is wrong.
int LoadPlugin(Library *lib, Checks *checks);
int LoadBenchLibrary(Library *lib, Checks *checks);
// Sends the initialise request again, which resets the plug-in's state.
void Initialise(const Library *lib, Checks *checks);

// An external-function request (or, with kFMCallInit, the initialise
// request) to lib, as the host library fills it.
void BenchRecord(FMExternCallStruct *record, const Library *lib, unsigned char kind,
                 uint32_t function_id, FMHandle parameter, FMHandle result);

#endif
