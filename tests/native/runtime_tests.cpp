// The plug-in's own memory and string functions (frame/runtime.cpp), which
// only the DLL links: here they are compiled once more under other names
// (tests/native/CMakeLists.txt), so that the C library's serve the rest of
// this program and are the reference each result is compared with, byte
// for byte. Every length up to kMaxLength at every alignment; each range
// ends where its heap block ends, so that AddressSanitizer reports one byte
// read or written past it, and written ranges have guard bytes around them
// that must stay as they were. (A block is never empty: AddressSanitizer
// lets a program use the first byte of a block of none.)
#include <limits.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

extern "C" {
void *KvRuntimeMemcpy(void *to, const void *from, size_t n);
void *KvRuntimeMemset(void *to, int c, size_t n);
void *KvRuntimeMemchr(const void *s, int c, size_t n);
size_t KvRuntimeStrlen(const char *s);
}

namespace {

const size_t kMaxLength = 300;
const size_t kAlignments = 16;
const size_t kGuard = 16;

// Bits above the low byte of an int argument, which must be ignored: the
// byte meant is (unsigned char)c, and -1 means 0xFF.
const int kHighBits[] = {0, 0x100, 0x4100, INT_MIN, -256};
const size_t kHighBitsCount = sizeof kHighBits / sizeof kHighBits[0];

using Bytes = std::unique_ptr<unsigned char[]>;

// A heap block of exactly size bytes.
Bytes Exact(size_t size)
{
    return Bytes(new unsigned char[size]);
}

// The pattern's byte at offset i of a range: every value within any 256
// bytes in a row, shifted by the seed from one case to the next.
unsigned char PatternAt(size_t i, size_t seed)
{
    return static_cast<unsigned char>(i * 167 + seed);
}

std::string Case(size_t n, size_t at)
{
    return "n " + std::to_string(n) + ", at " + std::to_string(at);
}

// An int argument as it was passed and as its low byte.
std::string CText(int c)
{
    char text[48];
    snprintf(text, sizeof text, "c %d (0x%X)", c, static_cast<unsigned>(c));
    return text;
}

// The first byte where the block seen differs from the one expected, told
// by its place against the range of n bytes at range_start that was written.
testing::AssertionResult SameBlock(const unsigned char *expected, const unsigned char *seen,
                                   size_t size, size_t range_start, size_t n)
{
    for (size_t i = 0; i < size; i++) {
        if (expected[i] == seen[i])
            continue;
        char text[128];
        if (i < range_start) {
            snprintf(text, sizeof text, "guard byte %zu before the range", range_start - i);
        } else if (i - range_start >= n) {
            snprintf(text, sizeof text, "guard byte %zu after the range (offset %zu)",
                     i - range_start - n + 1, i - range_start);
        } else {
            snprintf(text, sizeof text, "byte %zu of the range", i - range_start);
        }
        char values[48];
        snprintf(values, sizeof values, ": expected 0x%02X, got 0x%02X", expected[i], seen[i]);
        return testing::AssertionFailure() << text << values;
    }
    return testing::AssertionSuccess();
}

TEST(RuntimeMemcpy, CopiesEveryLengthAtEveryAlignmentAndNothingAround)
{
    for (size_t n = 0; n <= kMaxLength; n++) {
        for (size_t from_at = 0; from_at < kAlignments; from_at++) {
            const size_t seed = n * kAlignments + from_at;
            const size_t from_start = kGuard + from_at;
            Bytes source = Exact(from_start + n);
            for (size_t i = 0; i < from_start + n; i++)
                source[i] = PatternAt(i - from_start, seed);
            const unsigned char *from = source.get() + from_start;
            for (size_t to_at = 0; to_at < kAlignments; to_at++) {
                // The destination holds the complement of what the source
                // holds at the same distance from the range's start, so a
                // byte copied one place off, or past either end, shows.
                const size_t start = kGuard + to_at;
                const size_t size = start + n + kGuard;
                Bytes seen = Exact(size);
                Bytes expected = Exact(size);
                for (size_t i = 0; i < size; i++)
                    seen[i] = static_cast<unsigned char>(~PatternAt(i - start, seed));
                memcpy(expected.get(), seen.get(), size);
                memcpy(expected.get() + start, from, n);

                void *returned = KvRuntimeMemcpy(seen.get() + start, from, n);
                ASSERT_EQ(static_cast<void *>(seen.get() + start), returned)
                    << "memcpy returns its destination; " << Case(n, to_at) << ", source at "
                    << from_at;
                ASSERT_TRUE(SameBlock(expected.get(), seen.get(), size, start, n))
                    << "memcpy, " << Case(n, to_at) << ", source at " << from_at;
            }
        }
    }
}

// A structure assigned to itself becomes memcpy(p, p, n).
TEST(RuntimeMemcpy, CopyOntoItselfLeavesTheBytes)
{
    for (size_t n = 0; n <= kMaxLength; n++) {
        for (size_t at = 0; at < kAlignments; at++) {
            const size_t start = kGuard + at;
            const size_t size = start + n;
            Bytes seen = Exact(size);
            Bytes before = Exact(size);
            for (size_t i = 0; i < size; i++)
                seen[i] = PatternAt(i, n + at);
            memcpy(before.get(), seen.get(), size);
            unsigned char *p = seen.get() + start;

            void *returned = KvRuntimeMemcpy(p, p, n);
            ASSERT_EQ(static_cast<void *>(p), returned)
                << "memcpy returns its destination; " << Case(n, at);
            ASSERT_TRUE(SameBlock(before.get(), seen.get(), size, start, n))
                << "memcpy(p, p, n), " << Case(n, at);
        }
    }
}

TEST(RuntimeMemset, FillsEveryLengthAtEveryAlignmentWithTheLowByteOnly)
{
    size_t value = 0;
    for (size_t n = 0; n <= kMaxLength; n++) {
        for (size_t at = 0; at < kAlignments; at++, value++) {
            // Over the grid every byte value comes with each of the high bits.
            const int c = static_cast<int>(value % 256) | kHighBits[value / 256 % kHighBitsCount];
            const unsigned char fill = static_cast<unsigned char>(c);
            // The block holds the complement of the fill, so that a byte
            // not written, or one written too many, shows.
            const size_t start = kGuard + at;
            const size_t size = start + n + kGuard;
            Bytes seen = Exact(size);
            Bytes expected = Exact(size);
            memset(seen.get(), static_cast<unsigned char>(~fill), size);
            memcpy(expected.get(), seen.get(), size);
            memset(expected.get() + start, c, n);

            void *returned = KvRuntimeMemset(seen.get() + start, c, n);
            ASSERT_EQ(static_cast<void *>(seen.get() + start), returned)
                << "memset returns its destination; " << Case(n, at) << ", " << CText(c);
            ASSERT_TRUE(SameBlock(expected.get(), seen.get(), size, start, n))
                << "memset, " << Case(n, at) << ", " << CText(c);
        }
    }
}

TEST(RuntimeMemchr, FindsTheFirstOfEveryByteValueOrNothing)
{
    for (size_t n = 0; n <= kMaxLength; n++) {
        for (size_t at = 0; at < kAlignments; at++) {
            // Up to 256 bytes each value is there at most once; past that the
            // first of two must be found.
            const size_t start = kGuard + at;
            Bytes block = Exact(start + n);
            for (size_t i = 0; i < start + n; i++)
                block[i] = PatternAt(i - start, n + at);
            const unsigned char *s = block.get() + start;
            for (int byte = 0; byte < 256; byte++) {
                const int c = byte | kHighBits[(static_cast<size_t>(byte) + n) % kHighBitsCount];
                const void *expected = memchr(s, c, n);
                const void *seen = KvRuntimeMemchr(s, c, n);
                ASSERT_EQ(expected, seen)
                    << "memchr for " << CText(c) << ", " << Case(n, at) << ": expected offset "
                    << (expected ? static_cast<const unsigned char *>(expected) - s : -1)
                    << ", got " << (seen ? static_cast<const unsigned char *>(seen) - s : -1)
                    << " (-1: NULL)";
            }
        }
    }
}

TEST(RuntimeMemchr, SearchesForCConvertedToUnsignedCharWithinN)
{
    static const unsigned char kText[] = {0x00, 0x41, 0x80, 0xFF, 0x41, 0x00, 0x7F};
    struct SearchCase {
        int c;
        size_t n;
        long found; // the offset of the match, or -1 for NULL
    } cases[] = {
        {0x41, 7, 1},    // the first of two
        {0x141, 7, 1},   // 0x41 with a high bit
        {-191, 7, 1},    // 0xFFFFFF41
        {0xFF, 7, 3},    // the highest byte
        {-1, 7, 3},      // EOF's value, 0xFF as unsigned char
        {0x80, 7, 2},    // the top bit alone
        {-128, 7, 2},    // 0x80 as a signed char
        {0x00, 7, 0},    // the first byte
        {0x100, 7, 0},   // 0x00 with a high bit
        {0xFF00, 7, 0},  // 0x00 with high bits
        {INT_MIN, 7, 0}, // 0x00 with the sign bit
        {0x7F, 7, 6},    // the last byte
        {0x17F, 7, 6},   // the last byte with a high bit
        {0x7F, 6, -1},   // the byte just past n
        {0x41, 1, -1},   // n stops before the first match
        {0x41, 2, 1},    // the first match is the last byte within n
        {-1, 3, -1},     // 0xFF just past n
        {-1, 4, 3},      // 0xFF as the last byte within n
        {0x42, 7, -1},   // nowhere
        {0x00, 0, -1},   // no bytes at all
    };
    for (const SearchCase &k : cases) {
        // The byte before the range is the one searched for: a search that
        // starts early finds it.
        Bytes block = Exact(1 + k.n);
        block[0] = static_cast<unsigned char>(k.c);
        memcpy(block.get() + 1, kText, k.n);
        const unsigned char *s = block.get() + 1;
        const void *seen = KvRuntimeMemchr(s, k.c, k.n);
        const long offset = seen ? static_cast<const unsigned char *>(seen) - s : -1;
        EXPECT_EQ(k.found, offset)
            << "memchr for " << CText(k.c) << " in the first " << k.n << " bytes (-1: NULL)";
    }
}

TEST(RuntimeStrlen, CountsEveryLengthAtEveryAlignmentWhateverTheBytes)
{
    for (size_t n = 0; n <= kMaxLength; n++) {
        for (size_t at = 0; at < kAlignments; at++) {
            // Every value but 0 within 255 bytes, from a place that moves
            // with the case, so that short strings start with high bytes too.
            Bytes block = Exact(at + n + 1);
            for (size_t i = 0; i < at + n; i++)
                block[i] = static_cast<unsigned char>(1 + (i * 167 + n * 59 + at * 13) % 255);
            block[at + n] = 0;
            const char *s = reinterpret_cast<const char *>(block.get() + at);
            ASSERT_EQ(strlen(s), KvRuntimeStrlen(s)) << "strlen, " << Case(n, at);
        }
    }
    // Bytes 0x80..0xFF are negative as plain char: none of them ends a string.
    for (int byte = 0x80; byte <= 0xFF; byte++) {
        for (size_t n = 1; n <= 3; n++) {
            Bytes block = Exact(n + 1);
            memset(block.get(), byte, n);
            block[n] = 0;
            EXPECT_EQ(n, KvRuntimeStrlen(reinterpret_cast<const char *>(block.get())))
                << "strlen of " << n << " bytes of value " << byte;
        }
    }
}

} // namespace
