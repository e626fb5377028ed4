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

int HostFunctionName(int32_t index, char *name, int size)
{
    static const char *const kNames[] = {"Kvan_Version", NULL, "Kvan_Numpad", "Kvan_Position",
                                         "Kvan_SetCaption"};
    if (index < 0 || index >= (int32_t)(sizeof kNames / sizeof kNames[0]) ||
        kNames[index] == NULL || size <= 0)
        return 0;
    size_t n = strlen(kNames[index]);
    if (n > (size_t)size - 1)
        n = (size_t)size - 1;
    memcpy(name, kNames[index], n);
    name[n] = '\0';
    return (int)n;
}
