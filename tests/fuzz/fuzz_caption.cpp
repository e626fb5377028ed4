// setcaption through the dispatcher with any parameter bytes, reported
// sizes and failed resizes. The caption carries over from one input to the
// next, as it does while the host keeps the library loaded.
#include "fuzzcheck.h"
#include "plugin.h"

// Turns each input into one Kvan_SetCaption request: five leading bytes settle the reported size
// and whether the resize fails, and the rest is the parameter. A reported size of 0 to 256 must
// replace the caption and echo it, while any other must leave it alone and answer with a marker.
// Because the caption outlives a call, it is copied before the request, and its zero tail is
// checked after either outcome.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kv::FuzzInput in = {data, size, 0};
    kv::HostTreatment treatment = kv::ReadTreatment(in);
    int fail = treatment.fail;
    std::string parameter = in.Rest();
    int32_t reported = treatment.Reported((int32_t)parameter.size());

    char before[sizeof thecaption];
    memcpy(before, thecaption, sizeof before);
    std::string answer = kv::FuzzRequest("Kvan_SetCaption", parameter, reported, fail);

    if (reported >= 0 && reported <= 256) {
        // A reported size in this range is the true size or less, so n never runs past the end of
        // parameter.
        size_t n = (size_t)reported;
        FUZZ_CHECK(memcmp(thecaption, parameter.data(), n) == 0,
                   "thecaption: expected the %d bytes \"%s\"", (int)reported,
                   kv::Printable(parameter.substr(0, n)).c_str());
        size_t stray = n + kv::FirstNonZero(thecaption + n, sizeof thecaption - n);
        FUZZ_CHECK(stray == sizeof thecaption,
                   "thecaption[%zu] behind %d bytes: expected 0, got 0x%02X", stray, (int)reported,
                   (unsigned char)thecaption[stray]);
        std::string echo = parameter.substr(0, n);
        // The caption keeps all n bytes, but the echo ends at the first zero byte: "ab\0cd"
        // reported as 5 stores five bytes, echoes "ab" and asks for a resize to 2.
        echo = echo.substr(0, echo.find('\0'));
        std::string want = fail ? "HOST" : echo;
        FUZZ_CHECK(answer == want, "echo of %d bytes: expected \"%s\", got \"%s\"", (int)reported,
                   kv::Printable(want).c_str(), kv::Printable(answer).c_str());
        // Holds for a failed resize too: the attempt is still counted, with the size it asked for.
        FUZZ_CHECK(host_counts.setHandleSize == 1 &&
                       host_counts.last_set_size == (int32_t)echo.size(),
                   "expected one resize to %zu, got %d resizes, the last to %d", echo.size(),
                   host_counts.setHandleSize, (int)host_counts.last_set_size);
    } else {
        FUZZ_CHECK(memcmp(before, thecaption, sizeof before) == 0,
                   "reported size %d: the caption must keep its earlier bytes", (int)reported);
        const char *marker = fail ? "HOST" : "$$002$$";
        FUZZ_CHECK(answer == marker, "reported size %d: expected \"%s\", got \"%s\"", (int)reported,
                   marker, kv::Printable(answer).c_str());
    }
    // Whatever came before: at most 256 bytes of text, zero bytes behind it.
    FUZZ_CHECK(strnlen(thecaption, sizeof thecaption) <= 256, "caption of %zu bytes",
               strnlen(thecaption, sizeof thecaption));
    size_t stray = 256 + kv::FirstNonZero(thecaption + 256, sizeof thecaption - 256);
    FUZZ_CHECK(stray == sizeof thecaption, "thecaption[%zu]: expected 0, got 0x%02X", stray,
               (unsigned char)thecaption[stray]);
    HostFreeAll();
    return 0;
}
