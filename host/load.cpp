// Loading the plug-in's file and catching its faults: the Windows-only part
// of the host.
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "load.h"

#include <shellapi.h>

static HMODULE plugin_module;
static HostEntryProc plugin_entry;

int HostSetPath(HostPath *path, const wchar_t *wide)
{
    const size_t n = wcslen(wide);
    const int text = n < MAX_PATH ? WideCharToMultiByte(CP_UTF8, 0, wide, (int)n + 1, path->text,
                                                        (int)sizeof path->text, NULL, NULL)
                                  : 0;
    if (text == 0) {
        path->wide[0] = L'\0';
        path->text[0] = '\0';
        return 0;
    }
    memcpy(path->wide, wide, (n + 1) * sizeof(wchar_t));
    return 1;
}

int HostModulePath(HostPath *path, HMODULE module)
{
    wchar_t wide[MAX_PATH];
    const DWORD n = GetModuleFileNameW(module, wide, MAX_PATH);
    // A path cut to the buffer's size fills it.
    if (n == 0 || n >= MAX_PATH) {
        HostSetPath(path, L"");
        return 0;
    }
    return HostSetPath(path, wide);
}

int HostPathBeside(HostPath *path, const wchar_t *name)
{
    if (!HostModulePath(path, NULL))
        return 0;
    wchar_t wide[MAX_PATH];
    memcpy(wide, path->wide, sizeof wide);
    wchar_t *slash = wcsrchr(wide, L'\\');
    wchar_t *at = slash ? slash + 1 : wide;
    const size_t room = MAX_PATH - (size_t)(at - wide);
    if (wcslen(name) >= room) {
        HostSetPath(path, L"");
        return 0;
    }
    wcscpy(at, name);
    return HostSetPath(path, wide);
}

const wchar_t *HostArgument(int index)
{
    static wchar_t **arguments;
    static int count;
    if (arguments == NULL)
        arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    return arguments != NULL && index >= 0 && index < count ? arguments[index] : NULL;
}

int HostLoad(const HostPath *path)
{
    plugin_module = LoadLibraryW(path->wide);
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

const char kHostFunctionSource[] = "the plug-in's string table (resources/Res.rc)";

int32_t HostFunctionSlots(void)
{
    char name[2];
    for (int32_t i = kMostFunctions; i > 0; i--) {
        if (HostFunctionName(i - 1, name, (int)sizeof name) > 0)
            return i;
    }
    return 0;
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
