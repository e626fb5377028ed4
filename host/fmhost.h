// A host of our own for the plug-in: it loads the library, owns the text
// handles, answers the three callbacks and fills call records the way the
// database host does. Tests and the demo drive the plug-in through it.
#ifndef KEYVANE_FMHOST_H
#define KEYVANE_FMHOST_H

#include <windows.h>

#include "fmextern.h"

// How often each callback has been called since the last hostresetcounts.
struct HostCounts {
    int setHandleSize;
    int getHandleSize;
    int lastMemoryError;
};
extern HostCounts hostcounts;

// While set, setHandleSize leaves the handle as it is and lastMemoryError
// reports a memory error.
extern int hostfailresize;

// Loads the plug-in; 0 when the file or its export is missing.
int hostload(const char *path);
HMODULE hostmodule(void);
typedef void(FMX_CDECL *HostEntryProc)(FMExternCallStruct *);
HostEntryProc hostentry(void);

// Handles hold counted bytes that end at a page boundary, just before an
// inaccessible page: reading one byte past the data faults at once.
FMHandle hostnewhandle(const void *bytes, int32_t size);
void hostfreehandle(FMHandle handle);
int32_t hostsize(FMHandle handle);
// Makes getHandleSize report this size instead of the real one.
void hostforcesize(FMHandle handle, int32_t reported);

// A record with the callbacks and the plug-in's instance filled in.
void hostrecord(FMExternCallStruct *record, unsigned char kind, uint32_t functionId,
                FMHandle parameter, intptr_t result);
void hostcall(FMExternCallStruct *record);

void hostresetcounts(void);

// Sends the initialise request; gives the value the plug-in answered.
intptr_t hostinit(void);

// Calls external function functionId with the given parameter bytes and
// copies the answer, NUL-terminated, into answer. Returns the answer's
// length in bytes. The result handle starts with the text "HOST", so an
// untouched result reads back as that.
int32_t hostrequest(uint32_t functionId, const void *parameter, int32_t size, char *answer,
                    int32_t answersize);

// Reads the string resource id of the loaded plug-in into text.
int hoststring(unsigned id, char *text, int size);

// Installs a first-chance handler that reports any fault and ends the
// process with a failure, since wine swallows faults in window procedures.
void hostcatchfaults(void);

#endif
