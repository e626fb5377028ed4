// The benchmark's yardstick for the function calls: an FMExternCallProc that
// does what the three functions must do to the host's handles and buffers,
// and nothing else, written as directly as the work allows. The plug-in's
// figure for a call is set against this one's.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fmextern.h"
#include "version.h"

// The functions by the indexes the plug-in's string table gives their
// names; the benchmark calls both libraries at the plug-in's indexes.
enum { kVersion = 0, kPosition = 3, kSetCaption = 4 };

static char caption[1024];
// Kept where the compiler must assume someone reads them, as the plug-in's are.
int32_t baseline_x, baseline_y;

// Sizes the result and copies into it once the host says the resize held.
// Inlined into each function, so that a constant text is copied as such.
__attribute__((always_inline)) static inline void
Answer(const FMExternCallStruct *pb, FMHandle result, const char *text, int32_t n)
{
    pb->setHandleSize(result, n);
    if (pb->lastMemoryError() == 0 && n > 0)
        memcpy(*result, text, (size_t)n);
}

// Digits after blanks and one sign, clamped to the 32-bit range.
__attribute__((always_inline)) static inline int32_t Number(const unsigned char *p)
{
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    int negative = *p == '-';
    if (*p == '+' || *p == '-')
        p++;
    int64_t v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > 2147483648LL) {
            v = 2147483648LL;
            break;
        }
    }
    if (negative)
        return (int32_t)-v;
    return v > 2147483647LL ? INT32_MAX : (int32_t)v;
}

extern "C" void FMX_CDECL FMExternCallProc(FMExternCallStruct *pb)
{
    if (pb->callKind == kFMCallInit) {
        pb->result = 4;
        return;
    }
    if (pb->callKind != kFMCallExternal)
        return;
    FMHandle param = pb->parameterHandle;
    FMHandle result = (FMHandle)pb->result;
    switch (pb->functionId) {
    case kVersion:
        Answer(pb, result, KV_VERSION_TEXT, sizeof KV_VERSION_TEXT - 1);
        break;
    case kPosition: { // the text copied and terminated, split at the first bar
        baseline_x = baseline_y = -1;
        int32_t n = pb->getHandleSize(param);
        if (n < 0 || n > 255) {
            Answer(pb, result, "$$001$$", sizeof "$$001$$" - 1);
            break;
        }
        unsigned char text[256];
        memcpy(text, *param, (size_t)n);
        text[n] = 0;
        unsigned char *bar = (unsigned char *)memchr(text, '|', (size_t)n);
        if (bar)
            *bar = 0;
        baseline_x = Number(text);
        baseline_y = Number(bar ? bar + 1 : text + n);
        break;
    }
    case kSetCaption: { // the whole buffer cleared, the text stored and echoed
        int32_t n = pb->getHandleSize(param);
        if (n < 0 || n > 256) {
            Answer(pb, result, "$$002$$", sizeof "$$002$$" - 1);
            break;
        }
        memset(caption, 0, sizeof caption);
        memcpy(caption, *param, (size_t)n);
        Answer(pb, result, caption, (int32_t)strlen(caption));
        break;
    }
    default:
        break;
    }
}
