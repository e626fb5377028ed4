// Natively the plug-in's code is linked into the program itself, with no
// file to load and no resources to read: the names are the ones the
// resource script gives the library's string table, written here as the
// host's own.
#include <string.h>

#include "load.h"

HostEntryProc HostEntry(void)
{
    return FMExternCallProc;
}

void *HostInstance(void)
{
    return NULL;
}

// The names by index, a gap where the plug-in has no function: a function
// added to the plug-in is added here too.
static const char *const kNames[] = {"Kvan_Version", NULL, "Kvan_Numpad", "Kvan_Position",
                                     "Kvan_SetCaption"};

const char kHostFunctionSource[] = "host/linked.cpp";

int32_t HostFunctionSlots(void)
{
    return (int32_t)(sizeof kNames / sizeof kNames[0]);
}

int HostFunctionName(int32_t index, char *name, int size)
{
    if (index < 0 || index >= HostFunctionSlots() || kNames[index] == NULL || size <= 0)
        return 0;
    size_t n = strlen(kNames[index]);
    if (n > (size_t)size - 1)
        n = (size_t)size - 1;
    memcpy(name, kNames[index], n);
    name[n] = '\0';
    return (int)n;
}
