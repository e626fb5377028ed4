// The host library itself: every test of the plug-in trusts its handles,
// callbacks, records and requests, so a host that read or wrote wrongly
// would hide the faults it is there to show.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pluginstate.h"
#include "projectversion.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang announces AddressSanitizer through __has_feature. The test is nested because a compiler
// without that macro could not parse the call in the outer condition.
#define KV_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// GCC defines this macro instead. Should both branches apply, the second definition is identical
// to the first, which the preprocessor accepts.
#define KV_ASAN 1
#endif

namespace {

// Tests that must hold however handles are allocated loop over this list. A new kind of allocation
// is covered by them only once it is added here and in AllocationName.
const HandleAllocation kAllocations[] = {kAllocGuarded, kAllocExact, kAllocFixed};

// Labels the loop's current allocation in SCOPED_TRACE, so that a failure tells which kind it
// happened with.
const char *AllocationName(HandleAllocation how)
{
    // There is no default case, so that a compiler that warns of unhandled enumerators can point
    // at one added later.
    switch (how) {
    case kAllocGuarded:
        return "guarded";
    case kAllocExact:
        return "exact";
    case kAllocFixed:
        return "fixed";
    }
    return "?";
}

// The allocation kind, the failure switch and the table of handles are global to the host library.
// The fixture therefore puts them back after a test, so that tests pass in any order.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the test can choose another kind, so TearDown returns to what was in force
        // when the test began.
        before = HostAllocationNow();
        kv::PluginFresh();
    }
    void TearDown() override
    {
        // Tests may leave handles behind, and one that stops at a failed ASSERT does so; TearDown
        // runs in that case too.
        HostFreeAll();
        HostAllocation(before);
        // A test that stops between setting and clearing the switch would otherwise make the
        // resizes of the next test fail.
        host_fail_resize = 0;
    }
    HandleAllocation before;
};

// Reads one byte through a volatile pointer. The death tests throw the value away, and without
// volatile the compiler could drop the read and with it the fault they wait for.
unsigned char ReadByte(const unsigned char *p)
{
    return *(const volatile unsigned char *)p;
}

TEST_F(HostTest, HandlesHoldTheirBytesAndReportTheirSize)
{
    for (HandleAllocation how : kAllocations) {
        SCOPED_TRACE(AllocationName(how));
        HostAllocation(how);
        // The sizes run from nothing to exactly kFixedCapacity, the most a fixed handle takes. The
        // string with a NUL inside is built with its length, so it counts as 3 bytes and not as 1.
        struct Case {
            std::string bytes;
        } cases[] = {{""}, {"x"}, {std::string("a\0b", 3)}, {std::string(kFixedCapacity, 'q')}};
        for (const Case &c : cases) {
            FMHandle h = HostNewHandle(c.bytes.data(), (int32_t)c.bytes.size());
            // An ASSERT, because the lines after it use the handle.
            ASSERT_NE(nullptr, h) << c.bytes.size() << " bytes";
            EXPECT_TRUE(HostOwns(h));
            EXPECT_EQ((int32_t)c.bytes.size(), HostSize(h));
            // With no size forced, the reported size and the data's own size have to agree;
            // ForcedSizesAreReportedAndTheDataKeepsItsOwn shows them apart.
            EXPECT_EQ((int32_t)c.bytes.size(), HostReported(h));
            EXPECT_EQ((int32_t)c.bytes.size(), HostGetHandleSize(h));
            EXPECT_EQ(c.bytes, kv::Content(h));
            HostFreeHandle(h);
            EXPECT_FALSE(HostOwns(h)) << "a freed handle";
        }
    }
}

TEST_F(HostTest, ResizeKeepsWhatFitsAndMovesUnlessFixed)
{
    for (HandleAllocation how : kAllocations) {
        SCOPED_TRACE(AllocationName(how));
        HostAllocation(how);
        // The handle starts with the 4 bytes HOST. Growing to 10 must keep all four, shrinking to
        // 2 keeps HO, and 0 keeps nothing. The six NULs in the first row only fill it up to its
        // size and are cut off before the comparison.
        struct Case {
            int32_t size;
            std::string kept;
        } cases[] = {{10, std::string("HOST") + std::string(6, '\0')}, {2, "HO"}, {0, ""}};
        for (const Case &c : cases) {
            SCOPED_TRACE("to " + std::to_string(c.size));
            FMHandle h = kv::NewText("HOST");
            // Forces a size that is none of the sizes resized to, so that a report left over from
            // before the resize would show.
            HostReportSize(h, ForcedSize(99));
            // Kept for comparing addresses only. It must not be read through after the resize,
            // since the data may have moved.
            unsigned char *old = *h;
            ASSERT_EQ(1, HostResize(h, c.size));
            EXPECT_EQ(c.size, HostSize(h));
            EXPECT_EQ(c.size, HostReported(h)) << "a resize ends a forced size";
            std::string seen = kv::Content(h);
            // Bytes past the old size are unset; only the kept ones count.
            EXPECT_EQ(c.kept.substr(0, 4), seen.substr(0, 4));
            if (how == kAllocFixed)
                EXPECT_EQ(old, *h) << "fixed data stays in place";
            else
                EXPECT_NE(old, *h) << "the data moves, so a kept pointer is caught";
            HostFreeHandle(h);
        }
    }
}

TEST_F(HostTest, FixedHandlesRefuseToGrowPastTheirCapacity)
{
    HostAllocation(kAllocFixed);
    // The temporary string lives until the end of the full expression, so its bytes are still
    // there while HostNewHandle runs.
    EXPECT_EQ(nullptr,
              HostNewHandle(std::string(kFixedCapacity + 1, 'z').data(), kFixedCapacity + 1));
    FMHandle h = kv::NewText("HOST");
    // Called directly, the host tells a refusal by returning 0, and the handle keeps both its size
    // and its bytes.
    EXPECT_EQ(0, HostResize(h, kFixedCapacity + 1));
    EXPECT_EQ("HOST", kv::Content(h)) << "the handle as it was";

    HostResetCounts();
    // The same refusal by way of the callback: here it is told by HostLastMemoryError, which is
    // where a plug-in has to look after a resize.
    HostSetHandleSize(h, kFixedCapacity + 1);
    EXPECT_EQ(kHostMemoryError, HostLastMemoryError()) << "a resize past the capacity";
    EXPECT_EQ("HOST", kv::Content(h));
}

// HostFreeAll looks only as far as the highest slot given out; whatever
// order handles are made and freed in, it must still reach every live one.
TEST_F(HostTest, FreeingAllEndsEveryLiveHandleWhateverItsSlot)
{
    for (HandleAllocation how : kAllocations) {
        SCOPED_TRACE(AllocationName(how));
        HostAllocation(how);
        // The table's capacity: handles until it is full.
        size_t capacity = 0;
        // Finds the capacity by filling the table. The bound of 100000 ends the loop even if
        // HostNewHandle never refuses.
        while (HostNewHandle("x", 1) != nullptr && capacity < 100000)
            capacity++;
        // With at least 5 slots, top is at least 4, and the slots the cases name (0, top / 2, top
        // - 1 and top) are all different, such as 0, 2, 3 and 4.
        ASSERT_GT(capacity, 4u);
        HostFreeAll();
        size_t top = capacity - 1;
        struct Case {
            const char *name;
            // Indices into live. They serve as slot numbers because live is filled in order from
            // an emptied table.
            std::vector<size_t> freed; // freed one by one, in this order
        } cases[] = {
            {"the whole table", {}},
            {"the lowest", {0}},
            {"one in the middle", {top / 2}},
            {"the top", {top}},
            {"below the top, then the top", {top - 1, top}},
            {"the top two, then the lowest", {top, top - 1, 0}},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<FMHandle> live;
            for (size_t i = 0; i <= top; i++) {
                FMHandle h = HostNewHandle("x", 1);
                ASSERT_NE(nullptr, h) << "slot " << i << " after the last HostFreeAll";
                live.push_back(h);
            }
            // Exactly as many handles fit as the first time, so the previous HostFreeAll gave back
            // all slots.
            EXPECT_EQ(nullptr, HostNewHandle("x", 1)) << "the table is full again";
            for (size_t i : c.freed)
                HostFreeHandle(live[i]);
            // Slots freed below the top are taken again first.
            FMHandle again = HostNewHandle("y", 1);
            // When the case frees nothing, the table is still full and again is null; in the other
            // cases a slot is free and the handle must be live.
            if (!c.freed.empty())
                EXPECT_TRUE(again != nullptr && HostOwns(again));
            HostFreeAll();
            // Handles already freed by the case are asked about too. One of those slots may have
            // been taken by again, which HostFreeAll must have ended as well.
            for (size_t i = 0; i <= top; i++)
                ASSERT_FALSE(HostOwns(live[i])) << "slot " << i << " outlived HostFreeAll";
            if (again != nullptr)
                EXPECT_FALSE(HostOwns(again));
        }
        // A few handles at the bottom of an emptied table.
        FMHandle a = kv::NewText("a");
        FMHandle b = kv::NewText("b");
        FMHandle c = kv::NewText("c");
        // Frees from the top down, c and then b, so that only the lowest slot stays in use before
        // d is made.
        HostFreeHandle(c);
        HostFreeHandle(b);
        FMHandle d = kv::NewText("d");
        // A handle's value comes back with its slot, so the old b would count as live again from
        // here on. The checks after HostFreeAll therefore ask about a and d.
        EXPECT_EQ(b, d) << "the lowest free slot";
        HostFreeAll();
        EXPECT_FALSE(HostOwns(a));
        EXPECT_FALSE(HostOwns(d));
    }
}

TEST_F(HostTest, ForcedSizesAreReportedAndTheDataKeepsItsOwn)
{
    const SizeReport reports[] = {ForcedSize(-1),  ForcedSize(INT32_MIN), ForcedSize(0),
                                  ForcedSize(257), ForcedSize(INT32_MAX), kRealSize};
    for (const SizeReport &r : reports) {
        FMHandle h = kv::NewText("abc");
        HostReportSize(h, r);
        // The forced flag decides, not the number: ForcedSize(0) must report 0, while kRealSize
        // reports the true 3.
        int32_t expected = r.forced ? r.size : 3;
        EXPECT_EQ(expected, HostGetHandleSize(h)) << "forced " << r.forced << " " << r.size;
        EXPECT_EQ(3, HostSize(h));
        EXPECT_EQ("abc", kv::Content(h));
        HostFreeHandle(h);
    }
}

TEST_F(HostTest, CallbacksCountAndFailAResizeWhenAsked)
{
    FMHandle h = kv::NewText("HOST");
    HostResetCounts();
    // After a reset the last size is -1, because 0 is a size a plug-in may really ask for.
    EXPECT_EQ(-1, host_counts.last_set_size) << "before any resize";
    host_fail_resize = 1;
    // The resize fails though 7 bytes could be had: the switch alone makes it fail, and the call
    // is counted all the same.
    HostSetHandleSize(h, 7);
    EXPECT_EQ(kHostMemoryError, HostLastMemoryError());
    EXPECT_EQ("HOST", kv::Content(h)) << "a failed resize leaves the handle";
    host_fail_resize = 0;
    HostSetHandleSize(h, 2);
    // A resize that succeeds clears the error left by the failed one.
    EXPECT_EQ(0, HostLastMemoryError());
    EXPECT_EQ(2, HostSize(h));
    EXPECT_EQ(4, HostGetHandleSize(kv::NewText("four")));
    // Two resizes, the failed one to 7 and the good one to 2. HostSize, used in between, is the
    // host's own question and adds nothing to getHandleSize.
    EXPECT_EQ(2, host_counts.setHandleSize);
    EXPECT_EQ(1, host_counts.getHandleSize);
    EXPECT_EQ(2, host_counts.lastMemoryError);
    EXPECT_EQ(2, host_counts.last_set_size);
}

using HostDeathTest = HostTest;

TEST_F(HostDeathTest, CallbacksRefuseWhatIsNoLiveHandle)
{
    // In this style the child process starts the program anew and runs the test from its beginning
    // up to the death statement, so the setup before that statement is repeated in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FMHandle h = kv::NewText("HOST");
    // The address of this copy has the shape of a handle, a pointer to a pointer to real data.
    // Only a lookup among the host's own handles can tell that it is none.
    unsigned char *stray = *h;
    // One byte into a real slot: a check that the address merely lies within the table would let
    // it pass.
    FMHandle inside = (FMHandle)((char *)h + 1);
    FMHandle freed = kv::NewText("gone");
    HostFreeHandle(freed);
    struct Case {
        const char *name;
        FMHandle handle;
    } cases[] = {
        {"a pointer to data", (FMHandle)&stray},
        {"a pointer inside a slot", inside},
        {"a freed handle", freed},
        {"no handle", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The pattern is matched against what the child writes to its error output, so the host
        // must die with its own message naming the callback; a plain crash would not match.
        EXPECT_DEATH(HostGetHandleSize(c.handle), "getHandleSize on a pointer that is no live");
        EXPECT_DEATH(HostSetHandleSize(c.handle, 1), "setHandleSize on a pointer that is no live");
        EXPECT_DEATH(HostSize(c.handle), "not a live handle");
    }
    // The handle is live here, so the size alone is the cause. A negative size ends the process
    // and is not reported as a memory error.
    EXPECT_DEATH(HostSetHandleSize(h, -1), "negative size");
}

TEST_F(HostDeathTest, GuardedBytesEndAtAPageThatFaults)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GuardedBlock block;
    ASSERT_EQ(1, GuardedAlloc(&block, 10));
    // The block's 10 bytes, 0 to 9, end directly at the guard page, so the first byte past them is
    // already on it.
    EXPECT_EQ(block.guard, block.data + 10);
    // The last byte must be writable, which shows that the guard does not start too early.
    block.data[9] = 1;
    // An access fault brings no message from the host, so the pattern is empty and matches
    // whatever the child prints.
    EXPECT_DEATH(ReadByte(block.guard), "");
    GuardedFree(&block);
    EXPECT_EQ(nullptr, block.region);

    HostAllocation(kAllocGuarded);
    FMHandle h = kv::NewText("abc");
    EXPECT_EQ('c', ReadByte(*h + 2));
    EXPECT_DEATH(ReadByte(*h + 3), "");
}

#if defined(KV_ASAN)
// Built only with AddressSanitizer, because without it a read just past a heap block need not
// fault.
TEST_F(HostDeathTest, ExactBlocksShowEveryOverRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    HostAllocation(kAllocExact);
    FMHandle h = kv::NewText("abc");
    EXPECT_DEATH(ReadByte(*h + 3), "heap-buffer-overflow");
}
#endif

// An empty handle has no byte to read, whatever the allocation.
TEST_F(HostDeathTest, EmptyHandlesHaveNoByteToRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Fixed handles are not in this list: their data stays in place while they grow up to
    // kFixedCapacity, so there is room behind an empty one.
    for (HandleAllocation how : {kAllocGuarded, kAllocExact}) {
        SCOPED_TRACE(AllocationName(how));
        HostAllocation(how);
        FMHandle empty = kv::NewText("");
        EXPECT_DEATH(ReadByte(*empty), "");
    }
}

// A request's record is over when the request returns, as a record on a
// host's stack is: a plug-in that calls back through it afterwards dies
// with the callback named, and nothing of the request is left in it.
TEST_F(HostDeathTest, ARecordEndsWithItsRequest)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GuardedBlock block;
    FMExternCallStruct *record = HostGuardedRecord(&block);
    ASSERT_NE(nullptr, record);
    HostRequest request = {"Kvan_Version", "", 0, kRealSize, 0};
    HostAnswer answer;
    ASSERT_EQ(1, HostSend(request, &answer, record));
    // The answer is taken by its size, not up to a NUL. It also shows that the record worked
    // during the request, so the deaths below come from its end.
    ASSERT_EQ(kv::VersionText(), std::string(answer.text, (size_t)answer.size))
        << "the request itself";
    FMHandle h = kv::NewText("HOST");
    // Called through the record's own pointer, as a plug-in that kept the record would do. The
    // handle is live, so the check for live handles cannot be what ends the process.
    EXPECT_DEATH(record->setHandleSize(h, 1), "setHandleSize through the record of a request");
    EXPECT_DEATH(record->getHandleSize(h), "getHandleSize through the record of a request");
    EXPECT_DEATH(record->lastMemoryError(), "lastMemoryError through the record of a request");
    const unsigned char *bytes = (const unsigned char *)record;
    // Stops before setHandleSize, because the callback fields must still hold something that can
    // be called and that dies with its name.
    for (size_t i = 0; i < offsetof(FMExternCallStruct, setHandleSize); i++)
        ASSERT_EQ(kRecordFill, bytes[i]) << "byte " << i << " of the ended record";

    // An initialise request's record ends the same way.
    FMExternCallStruct init;
    HostRecord(&init, kFMCallInit, 0, NULL, 0);
    // HostSend ends its record itself; with HostCall the record stays open, so the result can be
    // read before HostEndRecord is called.
    HostCall(&init);
    EXPECT_EQ(4, init.result);
    HostEndRecord(&init);
    EXPECT_DEATH(init.lastMemoryError(), "lastMemoryError through the record of a request");
    GuardedFree(&block);
}

TEST_F(HostTest, RecordsCarryTheRequestAndFillTheRest)
{
    FMHandle p = kv::NewText("p");
    FMHandle r = kv::NewText("r");
    FMExternCallStruct record;
    // Starts from zeros, so that the fill expected below comes from HostRecord and not from what
    // the stack happened to hold.
    memset(&record, 0, sizeof record);
    // The four bytes of the id all differ, so a swapped or shortened value would be noticed.
    HostRecord(&record, kFMCallExternal, 0x01020304u, p, (intptr_t)r);
    EXPECT_EQ(kHostVersion, record.hostVersion);
    EXPECT_EQ(kFMCallExternal, record.callKind);
    EXPECT_EQ(0x01020304u, record.functionId);
    EXPECT_EQ(p, record.parameterHandle);
    EXPECT_EQ((intptr_t)r, record.result);
    EXPECT_EQ(nullptr, record.instanceHandle) << "natively the plug-in is linked in";
    EXPECT_EQ(&HostSetHandleSize, record.setHandleSize);
    EXPECT_EQ(&HostGetHandleSize, record.getHandleSize);
    EXPECT_EQ(&HostLastMemoryError, record.lastMemoryError);
    struct Unused {
        const char *name;
        const unsigned char *bytes;
        size_t size;
    } unused[] = {
        {"unused2", record.unused2, sizeof record.unused2},
        {"unused10", record.unused10, sizeof record.unused10},
        {"unused28", record.unused28, sizeof record.unused28},
        {"unused44", record.unused44, sizeof record.unused44},
    };
    for (const Unused &u : unused) {
        for (size_t i = 0; i < u.size; i++)
            EXPECT_EQ(kRecordFill, u.bytes[i]) << u.name << "[" << i << "]";
    }

    GuardedBlock block;
    FMExternCallStruct *placed = HostGuardedRecord(&block);
    ASSERT_NE(nullptr, placed);
    // With its end at the guard, a read or write past the record faults at once.
    EXPECT_EQ(block.guard, (unsigned char *)(placed + 1)) << "the record ends at the guard";
    // The band lies in front of the record. Nothing there faults, so its known fill is what lets a
    // stray write below the record be seen.
    EXPECT_EQ(kRecordBand + sizeof *placed, block.size);
    for (size_t i = 0; i < block.size; i++)
        ASSERT_EQ(kRecordFill, block.data[i]) << "byte " << i << " of band and record";
    GuardedFree(&block);
}

TEST_F(HostTest, RequestsTellTheAnswerTheCallbacksAndTheParameter)
{
    const std::string full(256, 'c');
    const std::string version = kv::VersionText();
    struct Case {
        const char *name;
        const char *function;
        std::string parameter;
        SizeReport reported;
        int fail_resize;
        std::string answer;
        // What the request alone must cost: calls to setHandleSize, getHandleSize and
        // lastMemoryError, then the last size asked for. The caption Amount takes one of each and
        // a resize to 6. Position asks only for the parameter's size, so its last size stays -1. A
        // failed resize still records the size asked for, and the answer is then HOST, the result
        // handle's text from before the call.
        HostCounts counts;
    } cases[] = {
        {"caption", "Kvan_SetCaption", "Amount", kRealSize, 0, "Amount", {1, 1, 1, 6}},
        {"caption, 256 bytes", "Kvan_SetCaption", full, kRealSize, 0, full, {1, 1, 1, 256}},
        {"caption, size -1", "Kvan_SetCaption", "x", ForcedSize(-1), 0, "$$002$$", {1, 1, 1, 7}},
        {"caption, failed resize", "Kvan_SetCaption", "x", kRealSize, 1, "HOST", {1, 1, 1, 1}},
        {"version", "Kvan_Version", "", kRealSize, 0, version, {1, 0, 1, (int32_t)version.size()}},
        {"position", "Kvan_Position", "1|2", kRealSize, 0, "HOST", {0, 1, 0, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HostRequest request = {c.function, c.parameter.data(), (int32_t)c.parameter.size(),
                               c.reported, c.fail_resize};
        HostAnswer answer;
        // Without the reset, the running counts compared below would include the requests of
        // earlier cases.
        HostResetCounts();
        ASSERT_EQ(1, HostSend(request, &answer));
        EXPECT_EQ(c.answer, std::string(answer.text, (size_t)answer.size));
        EXPECT_EQ((int32_t)c.answer.size(), answer.size);
        EXPECT_EQ(1, answer.parameter_kept);
        EXPECT_EQ(c.counts.setHandleSize, answer.counts.setHandleSize);
        EXPECT_EQ(c.counts.getHandleSize, answer.counts.getHandleSize);
        EXPECT_EQ(c.counts.lastMemoryError, answer.counts.lastMemoryError);
        EXPECT_EQ(c.counts.last_set_size, answer.counts.last_set_size);
        EXPECT_EQ(c.counts.setHandleSize, host_counts.setHandleSize) << "the running counts";
        // The request's fail_resize holds for that request only; left set, it would make the next
        // case fail its resize.
        EXPECT_EQ(0, host_fail_resize) << "the switch as it was before the request";
    }

    // Room for three characters and the NUL: Amount is cut to Amo, while the return value stays 6,
    // so a caller can tell that text was lost.
    char cut[4];
    EXPECT_EQ(6, HostCallByName("Kvan_SetCaption", "Amount", cut, sizeof cut)) << "the full length";
    EXPECT_STREQ("Amo", cut) << "the answer cut to fit, NUL-terminated";
}

// A function is called by its name, at the index its string gives it; a
// name the plug-in does not give is no request at all.
TEST_F(HostTest, FunctionsAreFoundByName)
{
    EXPECT_EQ(0, HostFunctionIndex("Kvan_Version"));
    EXPECT_EQ(2, HostFunctionIndex("Kvan_Numpad"));
    EXPECT_EQ(3, HostFunctionIndex("Kvan_Position"));
    EXPECT_EQ(4, HostFunctionIndex("Kvan_SetCaption"));
    // The whole name must match: these differ in case, by a trailing space, by a missing prefix or
    // by being empty.
    for (const char *name : {"", "Kvan_version", "Kvan_Version ", "Numpad"})
        EXPECT_EQ(-1, HostFunctionIndex(name)) << "\"" << name << "\"";

    HostRequest request = {"Kvan_Nothing", "x", 1, kRealSize, 0};
    HostAnswer answer;
    HostResetCounts();
    EXPECT_EQ(0, HostSend(request, &answer));
    EXPECT_EQ(0, host_counts.getHandleSize + host_counts.setHandleSize) << "no call was made";
    // Filled beforehand, so the empty text below proves that the buffer was written. The result -1
    // keeps an unknown name apart from an empty answer, whose length would be 0.
    char text[8] = "kept";
    EXPECT_EQ(-1, HostCallByName("Kvan_Nothing", "x", text, sizeof text));
    EXPECT_STREQ("", text);
}

} // namespace
