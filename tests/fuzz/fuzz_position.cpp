// positionit through the dispatcher with any parameter bytes and any size
// the host may report, and texttonumber against a conversion of our own.
#include "fuzzcheck.h"
#include "plugin.h"
#include "position.h"

// A conversion written apart from the plug-in's: a 64-bit accumulator that
// stops growing once it is past every 32-bit value, clamped at the end.
static int32_t ReferenceNumber(const std::string &bytes)
{
    size_t i = 0;
    size_t n = bytes.size();
    while (i < n && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\v' ||
                     bytes[i] == '\f' || bytes[i] == '\r'))
        i++;
    bool negative = false;
    if (i < n && (bytes[i] == '+' || bytes[i] == '-'))
        negative = bytes[i++] == '-';
    long long value = 0;
    for (; i < n && bytes[i] >= '0' && bytes[i] <= '9'; i++) {
        if (value < 10000000000LL)
            value = value * 10 + (bytes[i] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return (int32_t)value;
}

// The text as the plug-in sees it: up to its first zero byte.
static std::string UpToNul(const std::string &bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kv::FuzzInput in = {data, size, 0};
    kv::HostTreatment treatment = kv::ReadTreatment(in);
    int fail = treatment.fail;
    std::string parameter = in.Rest();

    // The conversion on its own, on the whole input.
    std::string text = UpToNul(std::string((const char *)data, size));
    int32_t got = texttonumber(text.c_str());
    int32_t want = ReferenceNumber(text);
    FUZZ_CHECK(got == want, "texttonumber(\"%s\"): expected %d, got %d",
               kv::Printable(text).c_str(), (int)want, (int)got);

    int32_t reported = treatment.Reported((int32_t)parameter.size());
    // A pending position, which every call must replace or cancel.
    xcoord = 200;
    ycoord = 150;
    std::string answer = kv::FuzzRequest("Kvan_Position", parameter, reported, fail);

    if (reported >= 0 && reported <= 255) {
        std::string used = parameter.substr(0, (size_t)reported);
        size_t bar = used.find('|');
        std::string x_text = UpToNul(used.substr(0, bar));
        std::string y_text = bar == std::string::npos ? "" : UpToNul(used.substr(bar + 1));
        FUZZ_CHECK(xcoord == ReferenceNumber(x_text) && ycoord == ReferenceNumber(y_text),
                   "parameter \"%s\" (%d bytes): expected %d|%d, got %d|%d",
                   kv::Printable(used).c_str(), (int)reported, (int)ReferenceNumber(x_text),
                   (int)ReferenceNumber(y_text), (int)xcoord, (int)ycoord);
        FUZZ_CHECK(answer == "HOST" && host_counts.setHandleSize == 0,
                   "accepted parameter: expected the result untouched, got \"%s\" after %d "
                   "resizes",
                   kv::Printable(answer).c_str(), host_counts.setHandleSize);
    } else {
        FUZZ_CHECK(xcoord == -1 && ycoord == -1, "reported size %d: expected -1|-1, got %d|%d",
                   (int)reported, (int)xcoord, (int)ycoord);
        const char *marker = fail ? "HOST" : "$$001$$";
        FUZZ_CHECK(answer == marker, "reported size %d: expected \"%s\", got \"%s\"", (int)reported,
                   marker, kv::Printable(answer).c_str());
    }
    HostFreeAll();
    return 0;
}
