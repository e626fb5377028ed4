// Loading the plug-in's file and catching its faults: the Windows-only part
// of the host.
#include <stdio.h>

#include "load.h"

static HMODULE plugin_module;
static HostEntryProc plugin_entry;

int HostLoad(const char *path)
{
    plugin_module = LoadLibraryA(path);
    if (plugin_module == NULL)
        return 0;
    plugin_entry = (HostEntryProc)(void *)GetProcAddress(plugin_module, "FMExternCallProc");
    return plugin_entry != NULL;
}

HMODULE HostModule(void)
{
    return plugin_module;
}

HostEntryProc HostEntry(void)
{
    return plugin_entry;
}

void *HostInstance(void)
{
    return plugin_module;
}

int HostString(unsigned id, char *text, int size)
{
    return LoadStringA(plugin_module, id, text, size);
}

int HostFunctionName(int32_t index, char *name, int size)
{
    if (index < 0 || index >= kMostFunctions || size <= 0)
        return 0;
    return LoadStringA(plugin_module, (UINT)(kFirstFunctionString + index), name, size);
}

static LONG CALLBACK FaultCatcher(EXCEPTION_POINTERS *info)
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

void HostCatchFaults(void)
{
    AddVectoredExceptionHandler(1, FaultCatcher);
}
