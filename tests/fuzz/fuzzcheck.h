// What the fuzz targets share: a check that tells what was expected and
// what was seen before it stops the run, and how an input is taken apart.
#ifndef KEYVANE_FUZZCHECK_H
#define KEYVANE_FUZZCHECK_H

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "pluginstate.h"

#define FUZZ_CHECK(cond, ...)                                                                      \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "%s:%d: check failed: %s\n  ", __FILE__, __LINE__, #cond);             \
            fprintf(stderr, __VA_ARGS__);                                                          \
            fprintf(stderr, "\n");                                                                 \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

// For the checks' own loops over what a call left behind: their branches
// tell the fuzzer nothing about the code under test, and instrumented they
// cost more than that code does.
#define FUZZ_NO_COVERAGE __attribute__((no_sanitize("coverage")))

namespace kv {

// Reads the input front to back; past its end every read gives zeros.
struct FuzzInput {
    const uint8_t *data;
    size_t size;
    size_t at;

    size_t Left() const { return size - at; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint32_t Word()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++)
            v |= (uint32_t)Byte() << (8 * i);
        return v;
    }
    std::string Rest()
    {
        std::string s((const char *)data + at, size - at);
        at = size;
        return s;
    }
};

// How the host reports a parameter's size, chosen by one byte of the input:
// mostly the true size, sometimes less than the block holds, sometimes a
// negative size or one past every limit (for which nothing may be read).
inline int32_t ReportedSize(uint8_t mode, uint32_t raw, int32_t actual)
{
    switch (mode & 3) {
    case 0:
    case 1:
        return actual;
    case 2:
        return actual == 0 ? 0 : (int32_t)(raw % (uint32_t)(actual + 1));
    default:
        if (raw & 1)
            return (int32_t)(raw | 0x80000000u);          // negative
        return (int32_t)(257 + (raw >> 1) % 0x7FFFFEFFu); // 257 .. INT32_MAX
    }
}

// How the host treats the request of one input, from five of its bytes: a
// mode byte that picks how the parameter's size is reported (ReportedSize)
// and whether sizing the result fails, then a word for the size.
struct HostTreatment {
    uint8_t mode;
    uint32_t raw;
    int fail; // setHandleSize fails during the call

    int32_t Reported(int32_t actual) const { return ReportedSize(mode, raw, actual); }
};

inline HostTreatment ReadTreatment(FuzzInput &in)
{
    HostTreatment t;
    t.mode = in.Byte();
    t.raw = in.Word();
    t.fail = (t.mode >> 2) & 1;
    return t;
}

// One external-function request through the entry point, as the host makes
// it: the parameter bytes with the size the host reports for them, a result
// that starts as "HOST", and a resize that fails when asked. Gives what the
// result holds afterwards; the call counts are left in host_counts.
inline std::string FuzzRequest(const char *function, const std::string &parameter, int32_t reported,
                               int fail_resize)
{
    HostResetCounts();
    return Request(function, parameter, ForcedSize(reported), fail_resize);
}

} // namespace kv

#endif
