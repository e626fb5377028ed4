// Loading the plug-in's file and catching its faults: the Windows-only part
// of the host.
#include <stdio.h>

#include "fmhost.h"

static HMODULE pluginmodule;
static HostEntryProc pluginentry;

int hostload(const char *path)
{
    pluginmodule = LoadLibraryA(path);
    if (pluginmodule == NULL)
        return 0;
    pluginentry = (HostEntryProc)(void *)GetProcAddress(pluginmodule, "FMExternCallProc");
    return pluginentry != NULL;
}

HMODULE hostmodule(void)
{
    return pluginmodule;
}

HostEntryProc hostentry(void)
{
    return pluginentry;
}

int hoststring(unsigned id, char *text, int size)
{
    return LoadStringA(pluginmodule, id, text, size);
}

static LONG CALLBACK faultcatcher(EXCEPTION_POINTERS *info)
{
    DWORD code = info->ExceptionRecord->ExceptionCode;
    // Only real faults: debug output and C++ exceptions pass by.
    if (code == EXCEPTION_ACCESS_VIOLATION || code == EXCEPTION_STACK_OVERFLOW ||
        code == EXCEPTION_ILLEGAL_INSTRUCTION || code == EXCEPTION_INT_DIVIDE_BY_ZERO ||
        code == EXCEPTION_ARRAY_BOUNDS_EXCEEDED || code == EXCEPTION_PRIV_INSTRUCTION) {
        fprintf(stderr, "FAULT: exception 0x%08lx at %p\n", (unsigned long)code,
                info->ExceptionRecord->ExceptionAddress);
        fflush(stderr);
        TerminateProcess(GetCurrentProcess(), 3);
    }
    return EXCEPTION_CONTINUE_SEARCH;
}

void hostcatchfaults(void)
{
    AddVectoredExceptionHandler(1, faultcatcher);
}
