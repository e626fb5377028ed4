#include <string.h>

#include "plugin.h"

void writeResultText(FMHandle result, const char *text, int32_t n)
{
    gFMExternCallPtr->setHandleSize(result, n);
    if (gFMExternCallPtr->lastMemoryError() != 0)
        return;
    // The data pointer is read only now: a resize may have moved the data.
    if (n > 0)
        memcpy(*result, text, (size_t)n);
}

int32_t parameterlength(FMHandle parameter, int32_t limit)
{
    int32_t n = gFMExternCallPtr->getHandleSize(parameter);
    // A negative size is no length at all; copying with it would run off
    // the end of every buffer, so it is refused like an over-long text.
    if (n < 0 || n > limit)
        return -1;
    return n;
}
