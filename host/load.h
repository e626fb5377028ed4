// Where the host's requests go. On Windows the host loads the plug-in's
// file and reads its string table, as the database host does; natively the
// plug-in's code is linked into the program (linked.cpp).
#ifndef KEYVANE_LOAD_H
#define KEYVANE_LOAD_H

#include <stdint.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include "fmextern.h"

// The entry point requests go to, and the instance handle a record carries.
typedef void(FMX_CDECL *HostEntryProc)(FMExternCallStruct *);
HostEntryProc HostEntry(void);
void *HostInstance(void);

// The strings of the plug-in's string table that the host reads: its name,
// its feature string, and the name of each external function, at
// kFirstFunctionString plus the function's index.
enum {
    kPluginNameString = 128,
    kFeatureString = 131,
    kFirstFunctionString = 144,
    kMostFunctions = 256 // indexes the host looks at
};

// The name of the external function with this index, NUL-terminated in
// name; its length, 0 when the plug-in has none.
int HostFunctionName(int32_t index, char *name, int size);
// The number of indexes the functions take, the last one's plus one: the
// indexes a list of every function, gaps included, runs through.
int32_t HostFunctionSlots(void);
// Where the host's names of the functions come from, for a failure to
// name: natively the list in host/linked.cpp, on Windows the plug-in's
// string table.
extern const char kHostFunctionSource[];

#if defined(_WIN32)
// A file's path: wide, for the calls that open the file, so that a folder's
// name may hold any letter and not only those of the ANSI code page; and in
// UTF-8, for the messages that name it.
struct HostPath {
    wchar_t wide[MAX_PATH];
    char text[3 * MAX_PATH];
};

// Sets path to the wide text; 0 (and path empty) when it does not fit.
int HostSetPath(HostPath *path, const wchar_t *wide);
// The path of the file of module (NULL: this program); 0 when there is none
// or it does not fit.
int HostModulePath(HostPath *path, HMODULE module);
// The path of the file name in this program's own folder; 0 when it does
// not fit.
int HostPathBeside(HostPath *path, const wchar_t *name);
// The wide text in UTF-8, cut to fit size bytes at a character.
void HostUtf8FromWide(const wchar_t *wide, char *utf8, int size);
// The path a person knows file by, in UTF-8 and cut to size at a
// character: under wine the host system's own path, else the full
// Windows path. A message names a file so, never by wine's Z:\ form.
void HostShownPath(const wchar_t *file, char *utf8, int size);
// This program's command-line argument index (0: the program), wide, or
// NULL past the last: the form of an argument that names a file.
const wchar_t *HostArgument(int index);

// Loads the plug-in; 0 when the file or its export is missing.
int HostLoad(const HostPath *path);
HMODULE HostModule(void);

// Reads the string resource id of the loaded plug-in into text.
int HostString(unsigned id, char *text, int size);

// Installs a first-chance handler that reports any fault and ends the
// process with exit code 3, since wine swallows faults in window
// procedures. Its one line on stderr names the fault, for an access
// violation whether it read, wrote or executed and the address, and where
// the code stands as MODULE+0xOFFSET:
//   FAULT: access violation writing 0x00a1b2c0 at Keyvane.FMX+0x196a
void HostCatchFaults(void);
#endif

#endif
