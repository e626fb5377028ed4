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

// Wine's own export that names a file by its host path (in the host's
// character set, UTF-8 here); on Windows there is none.
typedef char *(__cdecl *UnixFileNameProc)(const wchar_t *file);

// Copies a UTF-8 text, cut to fit size bytes with its NUL at the start of
// a character.
static void CopyUtf8(char *utf8, int size, const char *text)
{
    int n = (int)strlen(text);
    if (n >= size) {
        n = size - 1;
        while (n > 0 && ((unsigned char)text[n] & 0xC0) == 0x80)
            n--;
    }
    memcpy(utf8, text, (size_t)n);
    utf8[n] = '\0';
}

void HostUtf8FromWide(const wchar_t *wide, char *utf8, int size)
{
    if (size <= 0)
        return;
    // Through a buffer large enough for any text a message holds, so that
    // a cut falls between characters.
    static char whole[16384];
    if (WideCharToMultiByte(CP_UTF8, 0, wide, -1, whole, sizeof whole, NULL, NULL) == 0)
        whole[0] = '\0';
    whole[sizeof whole - 1] = '\0';
    CopyUtf8(utf8, size, whole);
}

void HostShownPath(const wchar_t *file, char *utf8, int size)
{
    if (size <= 0)
        return;
    static wchar_t full[4096];
    const wchar_t *shown = file;
    DWORD n = GetFullPathNameW(file, sizeof full / sizeof full[0], full, NULL);
    if (n > 0 && n < sizeof full / sizeof full[0]) {
        shown = full;
        HMODULE kernel = GetModuleHandleA("kernel32.dll");
        UnixFileNameProc unix_name =
            kernel ? (UnixFileNameProc)(void *)GetProcAddress(kernel, "wine_get_unix_file_name")
                   : NULL;
        char *host = unix_name ? unix_name(full) : NULL;
        if (host != NULL) {
            CopyUtf8(utf8, size, host);
            HeapFree(GetProcessHeap(), 0, host);
            return;
        }
    }
    HostUtf8FromWide(shown, utf8, size);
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
