#include "callrows.h"

#include <stdio.h>
#include <string.h>

#include "plugin.h"
#include "version.h"

// The result handle starts as "HOST": Kvan_Position answers nothing.
static const CallCase callcases[] = {
    {"Kvan_Version call", kFnVersion, "", KV_VERSION_TEXT},
    {"Kvan_SetCaption call (16-byte caption)", kFnSetCaption, "Amount to debit.",
     "Amount to debit."},
    {"Kvan_Position call (\"120|80\")", kFnPosition, "120|80", "HOST"},
};

// The handles of one row's calls; the two sides share them.
struct CallHandles {
    FMHandle parameter, result;
};

// 0 (and a failed check) when the table has no room.
static int makehandles(CallHandles *h, const CallCase *c, Checks *checks)
{
    h->parameter = hostnewtext(c->parameter);
    h->result = hostnewtext("HOST");
    if (h->parameter != NULL && h->result != NULL)
        return 1;
    checkfail(checks, "the host's handles", "two made", "none");
    return 0;
}

static void freehandles(CallHandles *h)
{
    hostfreehandle(h->parameter);
    hostfreehandle(h->result);
}

static double timecalls(HostEntryProc entry, FMExternCallStruct *record, int calls)
{
    double start = benchnow();
    for (int i = 0; i < calls; i++)
        entry(record);
    return (benchnow() - start) / calls;
}

void checkcall(const Library *lib, const CallCase *c, Checks *checks)
{
    CallHandles h;
    if (!makehandles(&h, c, checks))
        return;
    FMExternCallStruct record;
    fillrecord(&record, lib, kFMCallExternal, c->functionId, h.parameter, h.result);
    lib->entry(&record);
    char seen[1100], what[200];
    hostcontent(h.result, seen, sizeof seen);
    snprintf(what, sizeof what, "%s answer from %s", c->name, lib->path);
    if (strcmp(seen, c->answer) != 0)
        checkfail(checks, what, c->answer, seen);
    freehandles(&h);
}

static void benchcall(Row *row, const CallCase *c, const Library *plugin, const Library *base,
                      int samples, int calls, Checks *checks)
{
    CallHandles h;
    if (!makehandles(&h, c, checks))
        return;
    FMExternCallStruct a, b;
    fillrecord(&a, plugin, kFMCallExternal, c->functionId, h.parameter, h.result);
    fillrecord(&b, base, kFMCallExternal, c->functionId, h.parameter, h.result);
    // One untimed round each brings both sides' code and data in.
    timecalls(plugin->entry, &a, calls);
    timecalls(base->entry, &b, calls);
    for (int s = 0; s < samples; s++) {
        double ta = timecalls(plugin->entry, &a, calls);
        double tb = timecalls(base->entry, &b, calls);
        addpair(row, ta, tb);
    }
    freehandles(&h);
}

void benchcalls(Table *table, Checks *checks, const Library *plugin, const Library *base,
                int samples, int calls)
{
    for (size_t i = 0; i < sizeof callcases / sizeof callcases[0]; i++) {
        const CallCase *c = &callcases[i];
        checkcall(plugin, c, checks);
        checkcall(base, c, checks);
        benchcall(newrow(table, c->name, "ns", 1.10), c, plugin, base, samples, calls, checks);
    }
}
