/*
 * Measures what a call through a library's entry point costs, the plug-in's against the
 * baseline's, for each case in a table. Both sides first answer the case once and have the answer
 * compared; then they are timed in alternating batches over one shared pair of handles, and each
 * pair of batches becomes a sample in the case's row. A wrong answer is recorded as a failed
 * check, but the timing still goes ahead.
 */
#include "callrows.h"

#include <stdio.h>
#include <string.h>

#include "version.h"

// The result handle starts as "HOST": Kvan_Position answers nothing.
static const CallCase kCallCases[] = {
    {"Kvan_Version call", "Kvan_Version", "", KV_VERSION_TEXT},
    {"Kvan_SetCaption call (16-byte caption)", "Kvan_SetCaption", "Amount to debit.",
     "Amount to debit."},
    {"Kvan_Position call (\"120|80\")", "Kvan_Position", "120|80", "HOST"},
};

// The handles of one row's calls; the two sides share them.
struct CallHandles {
    FMHandle parameter, result;
};

// 0 (and a failed check) when the table has no room.
static int MakeHandles(CallHandles *h, const CallCase *c, Checks *checks)
{
    h->parameter = HostNewText(c->parameter);
    h->result = HostNewText("HOST");
    if (h->parameter != NULL && h->result != NULL)
        return 1;
    CheckFail(checks, "the host's handles", "two made", "none");
    return 0;
}

static void FreeHandles(CallHandles *h)
{
    HostFreeHandle(h->parameter);
    HostFreeHandle(h->result);
}

// The clock is read only before and after the whole loop, so its own cost is spread over the
// calls: 20000 calls in 1,000,000 ns give 50 ns each. calls must be above 0, as it is the divisor.
static double TimeCalls(HostEntryProc entry, FMExternCallStruct *record, int calls)
{
    double start = BenchNow();
    for (int i = 0; i < calls; i++)
        entry(record);
    return (BenchNow() - start) / calls;
}

void CheckCall(const Library *lib, const CallCase *c, Checks *checks)
{
    // Handles made anew for this one call, so text left by an earlier call cannot pass for its
    // answer.
    CallHandles h;
    if (!MakeHandles(&h, c, checks))
        return;
    FMExternCallStruct record;
    BenchRecord(&record, lib, kFMCallExternal, (uint32_t)HostFunctionIndex(c->function),
                h.parameter, h.result);
    lib->entry(&record);
    char seen[kAnswerSize], what[200];
    HostContent(h.result, seen, sizeof seen);
    snprintf(what, sizeof what, "%s answer from %s", c->name, lib->shown);
    if (strcmp(seen, c->answer) != 0)
        CheckFail(checks, what, c->answer, seen);
    FreeHandles(&h);
}

static void BenchCall(Row *row, const CallCase *c, const Library *plugin, const Library *base,
                      int samples, int calls, Checks *checks)
{
    CallHandles h;
    if (!MakeHandles(&h, c, checks))
        return;
    // One record a side, filled before the clock starts and reused by all its calls, so that
    // filling it is not part of the figure.
    FMExternCallStruct a, b;
    uint32_t index = (uint32_t)HostFunctionIndex(c->function);
    BenchRecord(&a, plugin, kFMCallExternal, index, h.parameter, h.result);
    BenchRecord(&b, base, kFMCallExternal, index, h.parameter, h.result);
    // One untimed round each brings both sides' code and data in.
    TimeCalls(plugin->entry, &a, calls);
    TimeCalls(base->entry, &b, calls);
    for (int s = 0; s < samples; s++) {
        // The two batches of a pair run back to back, so a slow spell of the machine tends to
        // touch both.
        double ta = TimeCalls(plugin->entry, &a, calls);
        double tb = TimeCalls(base->entry, &b, calls);
        AddPair(row, ta, tb);
    }
    FreeHandles(&h);
}

void BenchCalls(Table *table, Checks *checks, const Library *plugin, const Library *base,
                int samples, int calls)
{
    for (size_t i = 0; i < sizeof kCallCases / sizeof kCallCases[0]; i++) {
        const CallCase *c = &kCallCases[i];
        CheckCall(plugin, c, checks);
        CheckCall(base, c, checks);
        // The row is made before BenchCall runs, so a case whose handles fail still has one,
        // without samples.
        BenchCall(NewRow(table, c->name, "ns", 1.10), c, plugin, base, samples, calls, checks);
    }
}
