// The function-call rows: each function through FMExternCallProc, the
// plug-in's against the baseline DLL's, which does what the function must
// do to the host's handles and buffers and nothing else.
#ifndef KEYVANE_BENCH_CALLROWS_H
#define KEYVANE_BENCH_CALLROWS_H

#include <stdint.h>

#include "benchhost.h"
#include "stats.h"

struct CallCase {
    const char *name;
    const char *function; // the name a calculation calls it by
    const char *parameter;
    const char *answer; // what the result handle must hold afterwards
};

// Makes the call once and checks the answer against the case's.
void CheckCall(const Library *lib, const CallCase *c, Checks *checks);

// One row per case of the table: samples pairs, each the mean time of
// `calls` calls of the plug-in, then as many of the baseline. Both sides'
// answers are checked first.
void BenchCalls(Table *table, Checks *checks, const Library *plugin, const Library *base,
                int samples, int calls);

#endif
