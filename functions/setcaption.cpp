#include <string.h>

#include "plugin.h"

void setcaption(FMHandle parameter, FMHandle result)
{
    int32_t n = parameterlength(parameter, kTextLimit);
    if (n < 0) {
        writeResultText(result, kTextRefused, sizeof kTextRefused - 1);
        return;
    }
    memset(thecaption, 0, sizeof thecaption);
    if (n > 0)
        memcpy(thecaption, *parameter, (size_t)n);
    // The echo stops at the first NUL, as the title bar will.
    writeResultText(result, thecaption, (int32_t)strlen(thecaption));
}
