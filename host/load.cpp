// Loading the plug-in's file and catching its faults: the Windows-only part
// of the host.
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include "load.h"

#include <shellapi.h>

// Loads the plug-in and answers the host's questions about it from two statics, the module handle
// and the entry point. HostLoad fills both, so it comes before HostEntry, HostInstance, HostString
// and HostFunctionName, which only read them. The path functions need no plug-in: they build the
// HostPath that HostLoad takes, and HostSetPath keeps its wide and UTF-8 forms in step.
static HMODULE plugin_module;
static HostEntryProc plugin_entry;

int HostSetPath(HostPath *path, const wchar_t *wide)
{
    // At most 259 characters pass. A UTF-16 unit needs at most three bytes in UTF-8, so they and
    // the NUL take at most 778 of the 780 bytes in text. The count n + 1 has the NUL converted
    // too.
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
    // Room counts the NUL: after a folder of 5 characters, 255 are left, so a name may have up to
    // 254.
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
    // Parsed once and never freed, so the pointers given out stay valid.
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
    // Index 2 reads string 146.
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

// The faults the host reports, by their plain names; NULL for any other
// exception (debug output, a C++ exception), which passes by.
static const char *FaultName(DWORD code)
{
    switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
        return "access violation";
    case EXCEPTION_STACK_OVERFLOW:
        return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
        return "illegal instruction";
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
        return "integer divide by zero";
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
        return "array bounds exceeded";
    case EXCEPTION_PRIV_INSTRUCTION:
        return "privileged instruction";
    default:
        return NULL;
    }
}

// Where code stands, as MODULE+0xOFFSET from the base of the module that
// holds it (its file's name alone), or the bare address outside any module:
// an offset reads the same whatever base the loader chose, and objdump of
// the file at its image base plus the offset shows the instruction.
static void WhereIn(const void *code, char *text, int size)
{
    HMODULE module = NULL;
    char path[MAX_PATH];
    DWORD n = 0;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                               GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)code, &module))
        n = GetModuleFileNameA(module, path, sizeof path);
    if (n == 0 || n >= sizeof path) {
        snprintf(text, (size_t)size, "0x%08lx (in no module)", (unsigned long)(uintptr_t)code);
        return;
    }
    const char *name = path;
    for (const char *c = path; *c != '\0'; c++) {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    snprintf(text, (size_t)size, "%s+0x%lx", name,
             (unsigned long)((uintptr_t)code - (uintptr_t)module));
}

// Prints one line that names the fault, what an access violation did to
// which address, and where the faulting code stands, e.g.
//   FAULT: access violation writing 0x00a1b2c0 at Keyvane.FMX+0x196a
// then ends the process with exit code 3. The fault may have broken the
// heap or the C run-time's streams, so the line is made in a buffer on the
// stack and written straight to the standard error handle.
static LONG CALLBACK FaultCatcher(EXCEPTION_POINTERS *info)
{
    const EXCEPTION_RECORD *record = info->ExceptionRecord;
    const char *name = FaultName(record->ExceptionCode);
    if (name == NULL)
        return EXCEPTION_CONTINUE_SEARCH;
    char access[64] = "";
    if (record->ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record->NumberParameters >= 2) {
        const ULONG_PTR kind = record->ExceptionInformation[0];
        const char *how = kind == 0   ? "reading"
                          : kind == 1 ? "writing"
                          : kind == 8 ? "executing"
                                      : "touching";
        snprintf(access, sizeof access, " %s 0x%08lx", how,
                 (unsigned long)record->ExceptionInformation[1]);
    }
    char where[MAX_PATH + 32];
    WhereIn(record->ExceptionAddress, where, (int)sizeof where);
    char line[sizeof where + 128];
    int n = snprintf(line, sizeof line, "FAULT: %s%s at %s\n", name, access, where);
    if (n < 0 || n >= (int)sizeof line)
        n = (int)strlen(line);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), line, (DWORD)n, &written, NULL);
    TerminateProcess(GetCurrentProcess(), 3);
    return EXCEPTION_CONTINUE_SEARCH;
}

void HostCatchFaults(void)
{
    // The 1 puts the handler ahead of those already registered.
    AddVectoredExceptionHandler(1, FaultCatcher);
}
