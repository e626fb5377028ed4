/*
 * Puts the plug-in into a known state, sends it requests and turns what changed into text for
 * failed checks. PluginFresh comes first; a test can then take a ReadPluginState copy before and
 * after a Request and hand both to StateDifference, where an empty string means no change. The
 * plug-in's globals, the host's switches and counts and display_calls are shared by all of these,
 * so what one request leaves is there for the next until PluginFresh runs again.
 */
#include "pluginstate.h"

#include <stdio.h>
#include <string.h>

#include "plugin.h"

// The plug-in's own Display, which natively records its calls in place of
// opening the keypad.
void Display(FMHandle parameter, FMHandle result)
{
    // Repeated calls raise the count, but only the latest call's handles are kept. Nothing is
    // written to result, so the host's text stays in it.
    kv::display_calls.count++;
    kv::display_calls.parameter = parameter;
    kv::display_calls.result = result;
}

namespace kv {

DisplayCalls display_calls;

void DisplayReset(void)
{
    memset(&display_calls, 0, sizeof display_calls);
}

PluginState ReadPluginState(void)
{
    // Starts uninitialised, so each field has to be filled below, and any padding stays undefined:
    // compare copies field by field, not with one memcmp.
    PluginState s;
    s.call_ptr = gFMExternCallPtr;
    memcpy(s.thecaption, thecaption, sizeof s.thecaption);
    memcpy(s.mystore, mystore, sizeof s.mystore);
    memcpy(s.thevalue, thevalue, sizeof s.thevalue);
    memcpy(s.myplus, myplus, sizeof s.myplus);
    memcpy(s.myminus, myminus, sizeof s.myminus);
    s.xcoord = xcoord;
    s.ycoord = ycoord;
    return s;
}

size_t FirstNonZero(const char *bytes, size_t size)
{
    // All zero: the first byte is, and each byte equals the next. One
    // memcmp, which the sanitizers check as one range where a loop of our
    // own would be checked byte by byte: the fuzz targets ask this of
    // every buffer on every input.
    if (size == 0 || (bytes[0] == '\0' && memcmp(bytes, bytes + 1, size - 1) == 0))
        return size;
    // The loop needs no bound, because the test above has shown that some byte is not zero. For 00
    // 00 41, memcmp sets 00 00 against 00 41, and the loop stops at 2.
    size_t i = 0;
    while (bytes[i] == '\0')
        i++;
    return i;
}

// The checks compare whole buffers at once; only a mismatch is looked at
// byte by byte, to be described.
static std::string BufferDifference(const char *name, const char *expected, const char *seen,
                                    size_t size)
{
    if (memcmp(expected, seen, size) == 0)
        return {};
    size_t i = 0;
    while (expected[i] == seen[i])
        i++;
    char text[160];
    // Without the unsigned char casts, a negative char would print as 0xFFFFFFFF instead of 0xFF.
    snprintf(text, sizeof text, "%s[%zu]: expected 0x%02X, got 0x%02X", name, i,
             (unsigned char)expected[i], (unsigned char)seen[i]);
    return text;
}

std::string StateDifference(const PluginState &expected, const PluginState &seen)
{
    char text[160];
    if (expected.call_ptr != seen.call_ptr) {
        snprintf(text, sizeof text, "gFMExternCallPtr: expected %p, got %p",
                 (void *)expected.call_ptr, (void *)seen.call_ptr);
        return text;
    }
    if (expected.xcoord != seen.xcoord || expected.ycoord != seen.ycoord) {
        snprintf(text, sizeof text, "xcoord/ycoord: expected %d/%d, got %d/%d",
                 (int)expected.xcoord, (int)expected.ycoord, (int)seen.xcoord, (int)seen.ycoord);
        return text;
    }
    struct Buffer {
        const char *name;
        const char *expected;
        const char *seen;
        size_t size;
    } buffers[] = {
        {"thecaption", expected.thecaption, seen.thecaption, sizeof seen.thecaption},
        {"mystore", expected.mystore, seen.mystore, sizeof seen.mystore},
        {"thevalue", expected.thevalue, seen.thevalue, sizeof seen.thevalue},
        {"myplus", expected.myplus, seen.myplus, sizeof seen.myplus},
        {"myminus", expected.myminus, seen.myminus, sizeof seen.myminus},
    };
    for (const Buffer &b : buffers) {
        std::string d = BufferDifference(b.name, b.expected, b.seen, b.size);
        if (!d.empty())
            return d;
    }
    return "";
}

std::string SignBufferFault(const char *buffer, size_t size, char sign)
{
    char text[160];
    if (size == 0 || buffer[0] != sign) {
        snprintf(text, sizeof text, "byte 0: expected '%c', got 0x%02X", sign,
                 size ? (unsigned char)buffer[0] : 0);
        return text;
    }
    // The offset counts from the byte after the sign, hence the 1. With size 4, three zero bytes
    // give 1 + 3 = 4, which is size and means no fault; a stray byte at index 2 gives 1 + 1 = 2.
    size_t i = 1 + FirstNonZero(buffer + 1, size - 1);
    if (i == size)
        return {};
    snprintf(text, sizeof text, "byte %zu: expected 0x00, got 0x%02X", i, (unsigned char)buffer[i]);
    return text;
}

void PluginFresh(void)
{
    gFMExternCallPtr = nullptr;
    memset(thecaption, 0, sizeof thecaption);
    memset(mystore, 0, sizeof mystore);
    memset(thevalue, 0, sizeof thevalue);
    memset(myplus, 0, sizeof myplus);
    memset(myminus, 0, sizeof myminus);
    xcoord = 0;
    ycoord = 0;
    HostInit();
    gFMExternCallPtr = nullptr;
    host_fail_resize = 0;
    // Comes after HostInit, so that callbacks made during the initialise request are not counted
    // as the test's own.
    HostResetCounts();
    DisplayReset();
}

FMHandle NewText(const std::string &bytes)
{
    FMHandle handle = HostNewHandle(bytes.data(), (int32_t)bytes.size());
    if (handle == nullptr)
        HostFault("no handle to be had", nullptr);
    return handle;
}

std::string Request(const char *function, const std::string &parameter, SizeReport reported,
                    int fail_resize)
{
    HostRequest r = {function, parameter.data(), (int32_t)parameter.size(), reported, fail_resize};
    HostAnswer answer;
    if (!HostSend(r, &answer))
        HostFault("a request that could not be made", nullptr);
    // Must precede the copy below, which trusts answer.size and would read past the end of text.
    if (answer.size > (int32_t)sizeof answer.text - 1)
        HostFault("an answer longer than the host reads back", nullptr);
    return std::string(answer.text, (size_t)answer.size);
}

std::string Printable(const std::string &bytes)
{
    std::string out;
    // Unsigned, so that bytes from 0x80 up are not negative. A backslash is escaped too, as \x5C,
    // which keeps it distinct from the start of an escape.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += (char)c;
        } else {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

} // namespace kv
