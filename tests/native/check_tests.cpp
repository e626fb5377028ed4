// The helpers the checks of the native tests and the fuzz targets stand on:
// they compare whole buffers at once and look byte by byte only at a
// mismatch, so a fault in that short cut would let every check pass.
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "pluginstate.h"

namespace {

std::string At(const char *name, size_t i, unsigned expected, unsigned seen)
{
    char text[96];
    snprintf(text, sizeof text, "%s[%zu]: expected 0x%02X, got 0x%02X", name, i, expected, seen);
    return text;
}

TEST(CheckHelpers, SignBuffersHoldTheSignAndZerosToTheEnd)
{
    char buffer[1024];
    memset(buffer, 0, sizeof buffer);
    buffer[0] = '+';
    EXPECT_EQ("", kv::SignBufferFault(buffer, sizeof buffer, '+'));
    EXPECT_EQ("byte 0: expected '-', got 0x2B", kv::SignBufferFault(buffer, sizeof buffer, '-'));
    EXPECT_EQ("byte 0: expected '+', got 0x00", kv::SignBufferFault(buffer, 0, '+')) << "no bytes";
    EXPECT_EQ("", kv::SignBufferFault(buffer, 1, '+')) << "the sign alone";
    for (size_t i : {(size_t)1, (size_t)2, (size_t)511, (size_t)1022, (size_t)1023}) {
        buffer[i] = (char)0xC3;
        EXPECT_EQ("byte " + std::to_string(i) + ": expected 0x00, got 0xC3",
                  kv::SignBufferFault(buffer, sizeof buffer, '+'));
        EXPECT_EQ("", kv::SignBufferFault(buffer, i, '+')) << "only the first " << i << " bytes";
        buffer[i] = 0;
    }
    // Every byte after the sign alike, and none of them zero.
    memset(buffer + 1, 0xC3, sizeof buffer - 1);
    EXPECT_EQ("byte 1: expected 0x00, got 0xC3", kv::SignBufferFault(buffer, sizeof buffer, '+'));
}

TEST(CheckHelpers, StateDifferenceNamesTheFirstFieldAndByteThatDiffer)
{
    kv::PluginState expected;
    memset(&expected, 0, sizeof expected);
    kv::PluginState seen = expected;
    EXPECT_EQ("", kv::StateDifference(expected, seen));

    struct Buffer {
        const char *name;
        char *bytes;
        size_t size;
    } buffers[] = {
        {"thecaption", seen.thecaption, sizeof seen.thecaption},
        {"mystore", seen.mystore, sizeof seen.mystore},
        {"thevalue", seen.thevalue, sizeof seen.thevalue},
        {"myplus", seen.myplus, sizeof seen.myplus},
        {"myminus", seen.myminus, sizeof seen.myminus},
    };
    for (const Buffer &b : buffers) {
        SCOPED_TRACE(b.name);
        for (size_t i : {(size_t)0, b.size / 2, b.size - 1}) {
            b.bytes[i] = '7';
            EXPECT_EQ(At(b.name, i, 0, 0x37), kv::StateDifference(expected, seen));
            if (i + 1 < b.size) {
                b.bytes[b.size - 1] = '8'; // a later byte does not count
                EXPECT_EQ(At(b.name, i, 0, 0x37), kv::StateDifference(expected, seen));
                b.bytes[b.size - 1] = 0;
            }
            b.bytes[i] = 0;
        }
    }
    EXPECT_EQ("", kv::StateDifference(expected, seen)) << "every byte put back";

    // The fields in their order: the first that differs is named.
    seen.myminus[3] = 1;
    seen.thevalue[200] = 2;
    EXPECT_EQ(At("thevalue", 200, 0, 2), kv::StateDifference(expected, seen));
    seen.ycoord = 5;
    EXPECT_EQ("xcoord/ycoord: expected 0/0, got 0/5", kv::StateDifference(expected, seen));
    seen.call_ptr = (FMExternCallStruct *)&seen;
    EXPECT_EQ(0u, kv::StateDifference(expected, seen).find("gFMExternCallPtr: expected "));
}

} // namespace
