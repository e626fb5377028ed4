/*
 * Answers a fixed text, its length counted at compile time without the NUL.
 */
#include <string.h>

#include "plugin.h"
#include "version.h"

void Version(FMHandle result)
{
    static const char text[] = KV_VERSION_TEXT;
    writeResultText(result, text, (int32_t)(sizeof text - 1));
}
