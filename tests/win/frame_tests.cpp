// The entry point, the dispatcher, Kvan_Version and Kvan_SetCaption, driven
// through the DLL's real export with the host's guarded handles (parameter
// sizes, a host that cannot resize the result, and the sweeps of every
// request kind and of function indexes are fault_tests'). Every record sits
// against an inaccessible page behind a band of the fill byte, and its
// unused bytes hold that byte too, so a read or write outside the fields
// the plug-in owns shows as a fault or as a changed byte.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "handletext.h"
#include "plugintest.h"
#include "projectversion.h"

namespace {

const size_t kRecordSize = sizeof(FMExternCallStruct);

// The callbacks the plug-in calls are wrappers that log each call, in
// order, and forward it to the host's own.
FMHandle named_parameter;
FMHandle named_result;
std::string call_log;

// The callback of Kvan_Version's answer: its result set to the version's
// length.
std::string VersionCalls()
{
    return "set(R," + std::to_string(kv::VersionText().size()) + ") err=0";
}

std::string HandleName(FMHandle h)
{
    if (h != NULL && h == named_result)
        return "R";
    if (h != NULL && h == named_parameter)
        return "P";
    char text[32];
    snprintf(text, sizeof text, "%p", (void *)h);
    return text;
}

void LogCall(const std::string &entry)
{
    if (!call_log.empty())
        call_log += ' ';
    call_log += entry;
}

void FMX_STDCALL LogSetHandleSize(FMHandle handle, int32_t size)
{
    LogCall("set(" + HandleName(handle) + "," + std::to_string(size) + ")");
    HostSetHandleSize(handle, size);
}

int32_t FMX_STDCALL LogGetHandleSize(FMHandle handle)
{
    LogCall("get(" + HandleName(handle) + ")");
    return HostGetHandleSize(handle);
}

int16_t FMX_STDCALL LogLastMemoryError(void)
{
    int16_t error = HostLastMemoryError();
    LogCall("err=" + std::to_string(error));
    return error;
}

std::vector<unsigned char> BytesOf(const void *p, size_t n)
{
    const unsigned char *b = (const unsigned char *)p;
    return std::vector<unsigned char>(b, b + n);
}

// Lists every byte that differs, as "offset: before -> after".
std::string ChangedBytes(const std::vector<unsigned char> &before, const unsigned char *after)
{
    std::string out;
    for (size_t i = 0; i < before.size(); i++) {
        if (before[i] == after[i])
            continue;
        char text[48];
        snprintf(text, sizeof text, "%s%u: 0x%02x -> 0x%02x", out.empty() ? "" : ", ", (unsigned)i,
                 before[i], after[i]);
        out += text;
    }
    return out;
}

std::string RepeatBytes(int first, int last, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; i++)
        s += (char)(first + (int)(i % (size_t)(last - first + 1)));
    return s;
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        HostResetCounts();
        call_log.clear();
        named_parameter = NULL;
        named_result = NULL;
        placed = HostGuardedRecord(&record_block);
        ASSERT_NE(nullptr, placed) << "expected a guarded record block";
    }

    void TearDown() override
    {
        for (FMHandle h : handles)
            HostFreeHandle(h);
        handles.clear();
        GuardedFree(&record_block);
        named_parameter = NULL;
        named_result = NULL;
    }

    FMHandle NewHandle(const std::string &bytes)
    {
        FMHandle h = HostNewHandle(bytes.data(), (int32_t)bytes.size());
        EXPECT_NE(nullptr, h) << "expected the host to give a handle of " << bytes.size()
                              << " bytes";
        handles.push_back(h);
        return h;
    }

    // A record as the host fills it, at the end of the guarded block, with
    // the callbacks routed through the log.
    FMExternCallStruct *Record(unsigned char kind, uint32_t function_id, FMHandle parameter,
                               intptr_t result)
    {
        HostRecord(placed, kind, function_id, parameter, result);
        placed->setHandleSize = LogSetHandleSize;
        placed->getHandleSize = LogGetHandleSize;
        placed->lastMemoryError = LogLastMemoryError;
        named_parameter = parameter;
        named_result = (FMHandle)result;
        return placed;
    }

    // The band in front of the record keeps its fill after every call.
    void Call(FMExternCallStruct *r)
    {
        call_log.clear();
        HostResetCounts();
        HostCall(r);
        for (size_t i = 0; i < kRecordBand; i++) {
            ASSERT_EQ(kRecordFill, record_block.data[i])
                << "byte " << (int)i - (int)kRecordBand << " in front of the record";
        }
    }

    // A new record in a new block; the old block is freed, so a plug-in
    // that kept its record pointer faults.
    void NewRecordBlock()
    {
        GuardedFree(&record_block);
        placed = HostGuardedRecord(&record_block);
        ASSERT_NE(nullptr, placed) << "expected a guarded record block";
    }

    // An address that faults when read: a handle there must never be used.
    FMHandle UntouchableHandle() { return (FMHandle)record_block.guard; }

    GuardedBlock record_block = {};
    FMExternCallStruct *placed = nullptr;
    std::vector<FMHandle> handles;
};

void ExpectNoCallbacks(const char *what)
{
    EXPECT_EQ("", call_log) << what << ": expected no callback through the record";
    EXPECT_EQ(0, host_counts.setHandleSize) << what << ": setHandleSize calls";
    EXPECT_EQ(0, host_counts.getHandleSize) << what << ": getHandleSize calls";
    EXPECT_EQ(0, host_counts.lastMemoryError) << what << ": lastMemoryError calls";
}

// ---- Dispatch ----

TEST_F(FrameTest, InitialiseAnswersFourWhateverTheHostVersion)
{
    const int16_t versions[] = {0, 1, 0x0500, 0x7FFF, -1, INT16_MIN};
    // The old value of result has every bit set, so a narrower store than
    // 32 bits leaves some of them behind.
    const intptr_t old_results[] = {(intptr_t)0xFFFFFFFFu, 0, (intptr_t)0x12345678};
    for (int16_t version : versions) {
        for (intptr_t old : old_results) {
            char name[64];
            snprintf(name, sizeof name, "hostVersion %d, result before 0x%08lx", version,
                     (unsigned long)(uintptr_t)old);
            SCOPED_TRACE(name);
            // The handle fields hold addresses that fault when used.
            FMExternCallStruct *r = Record(kFMCallInit, 0xFFFFFFFFu, UntouchableHandle(), old);
            r->hostVersion = version;
            std::vector<unsigned char> before = BytesOf(r, kRecordSize);
            Call(r);
            EXPECT_EQ(4, r->result) << "expected the answer 4 in result";
            // Everything but the result field stays as the host wrote it.
            memcpy(&before[24], &r->result, 4);
            EXPECT_EQ("", ChangedBytes(before, (unsigned char *)r))
                << "expected no byte but result changed";
            ExpectNoCallbacks(name);
        }
    }
}

TEST_F(FrameTest, EachRequestUsesItsOwnRecord)
{
    // The initialise record is gone before the next request arrives: a
    // plug-in that kept using it would fault on the freed page.
    FMExternCallStruct *first = Record(kFMCallInit, 0, NULL, 0);
    Call(first);
    ASSERT_EQ(4, first->result) << "initialise answer";
    NewRecordBlock();

    FMHandle result = NewHandle("HOST");
    Call(Record(kFMCallExternal, kv::IndexOf("Kvan_Version"), NULL, (intptr_t)result));
    EXPECT_EQ(kv::VersionText(), kv::Content(result)) << "version through the second record";
    EXPECT_EQ(VersionCalls(), call_log) << "callbacks through the second record";
}

// The record as raw bytes, without the host's struct: the plug-in must find
// each field at the offset the database host writes it.
TEST_F(FrameTest, FieldsAreReadAtTheHostsOffsets)
{
    unsigned char *raw = (unsigned char *)placed;
    auto put32 = [&](size_t offset, uint32_t v) {
        for (int i = 0; i < 4; i++)
            raw[offset + (size_t)i] = (unsigned char)(v >> (8 * i));
    };
    auto fill = [&](unsigned char kind, uint32_t id, FMHandle parameter, FMHandle result) {
        memset(raw, kRecordFill, kRecordSize);
        raw[0] = 0x00;
        raw[1] = 0x05;
        raw[9] = kind;
        put32(12, id);
        put32(16, (uint32_t)(uintptr_t)parameter);
        put32(20, (uint32_t)(uintptr_t)HostModule());
        put32(24, (uint32_t)(uintptr_t)result);
        put32(36, (uint32_t)(uintptr_t)LogSetHandleSize);
        put32(40, (uint32_t)(uintptr_t)LogGetHandleSize);
        put32(68, (uint32_t)(uintptr_t)LogLastMemoryError);
        named_parameter = parameter;
        named_result = result;
    };
    HostEntryProc entry = HostEntry();
    ASSERT_NE(entry, nullptr) << "expected the plug-in's export";

    {
        SCOPED_TRACE("initialise: kind byte 0 at offset 9");
        fill(kFMCallInit, 0, NULL, (FMHandle)(uintptr_t)0xFFFFFFFFu);
        std::vector<unsigned char> before = BytesOf(raw, kRecordSize);
        before[24] = 4;
        before[25] = before[26] = before[27] = 0;
        call_log.clear();
        entry((FMExternCallStruct *)raw);
        EXPECT_EQ("", ChangedBytes(before, raw))
            << "expected 04 00 00 00 at offset 24 and no other byte changed";
        EXPECT_EQ("", call_log) << "callbacks on initialise";
    }
    {
        SCOPED_TRACE("version: index 0 at offset 12, result handle at 24");
        FMHandle result = NewHandle("HOST");
        fill(kFMCallExternal, kv::IndexOf("Kvan_Version"), UntouchableHandle(), result);
        call_log.clear();
        entry((FMExternCallStruct *)raw);
        EXPECT_EQ(kv::VersionText(), kv::Content(result)) << "answer in the handle at offset 24";
        EXPECT_EQ(VersionCalls(), call_log) << "callbacks at offsets 36 and 68";
    }
    {
        SCOPED_TRACE("caption: index 4 at offset 12, parameter handle at 16");
        FMHandle parameter = NewHandle("Offsets");
        FMHandle result = NewHandle("HOST");
        fill(kFMCallExternal, kv::IndexOf("Kvan_SetCaption"), parameter, result);
        std::vector<unsigned char> before = BytesOf(raw, kRecordSize);
        call_log.clear();
        entry((FMExternCallStruct *)raw);
        EXPECT_EQ("Offsets", kv::Content(result)) << "echo of the parameter at offset 16";
        EXPECT_EQ("get(P) set(R,7) err=0", call_log) << "callbacks at offsets 36, 40 and 68";
        EXPECT_EQ("", ChangedBytes(before, raw)) << "expected the record unchanged";
    }
}

// ---- Kvan_Version ----

// Whatever the parameter handle and whatever the result handle held (the
// parameter's sizes are fault_tests').
TEST_F(FrameTest, VersionAnswersItsTextWhateverTheParameter)
{
    enum ParameterKind { kNoParameter, kUntouchable, kBytes };
    struct Case {
        const char *name;
        ParameterKind parameter;
        std::string bytes; // for kBytes
        std::string result_before;
    };
    const Case cases[] = {
        {"no parameter handle", kNoParameter, "", "HOST"},
        {"parameter handle that faults when read", kUntouchable, "", "HOST"},
        {"text parameter", kBytes, "2.00", "HOST"},
        {"empty result handle before", kBytes, "x", ""},
        {"longer result handle before", kBytes, "x", "HOSTHOSTHOST"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FMHandle parameter = NULL;
        if (c.parameter == kUntouchable)
            parameter = UntouchableHandle();
        if (c.parameter == kBytes)
            parameter = NewHandle(c.bytes);
        FMHandle result = NewHandle(c.result_before);
        Call(Record(kFMCallExternal, kv::IndexOf("Kvan_Version"), parameter, (intptr_t)result));
        EXPECT_EQ((int32_t)kv::VersionText().size(), HostSize(result)) << "result size";
        EXPECT_EQ(kv::VersionText(), kv::Content(result)) << "answer";
        EXPECT_EQ(VersionCalls(), call_log) << "callbacks, in order";
        if (c.parameter == kBytes) {
            EXPECT_EQ(c.bytes, kv::Content(parameter)) << "parameter handle";
        }
    }
}

// ---- Kvan_SetCaption ----

// The parameter's bytes, of every value and with a NUL anywhere: the echo
// stops at the first NUL, as the title bar will (the parameter's sizes and
// a host that cannot resize the result are fault_tests').
TEST_F(FrameTest, SetCaptionStoresAndEchoes)
{
    struct Case {
        const char *name;
        std::string parameter;
        std::string answer;
        std::string calls;
    };
    const std::string full = RepeatBytes('a', 'z', 256);
    const std::string high = RepeatBytes(0x80, 0xFF, 256);
    const std::string nonzero = RepeatBytes(0x01, 0xFF, 255);
    const Case cases[] = {
        {"abc", "abc", "abc", "get(P) set(R,3) err=0"},
        {"embedded NUL", std::string("ab\0cd", 5), "ab", "get(P) set(R,2) err=0"},
        {"leading NUL", std::string("\0abc", 4), "", "get(P) set(R,0) err=0"},
        {"NUL as the 256th byte", full.substr(0, 255) + std::string(1, '\0'), full.substr(0, 255),
         "get(P) set(R,255) err=0"},
        {"bytes 0x80..0xFF, 256 of them", high, high, "get(P) set(R,256) err=0"},
        {"every non-zero byte value", nonzero, nonzero, "get(P) set(R,255) err=0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FMHandle parameter = NewHandle(c.parameter);
        FMHandle result = NewHandle("HOST");
        FMExternCallStruct *r =
            Record(kFMCallExternal, kv::IndexOf("Kvan_SetCaption"), parameter, (intptr_t)result);
        std::vector<unsigned char> before = BytesOf(r, kRecordSize);
        Call(r);
        EXPECT_EQ(c.answer, kv::Content(result)) << "answer";
        EXPECT_EQ((int32_t)c.answer.size(), HostSize(result)) << "result size";
        EXPECT_EQ(c.calls, call_log) << "callbacks, in order";
        EXPECT_EQ((int32_t)c.parameter.size(), HostSize(parameter)) << "parameter size";
        EXPECT_EQ(c.parameter, kv::Content(parameter)) << "parameter bytes";
        EXPECT_EQ("", ChangedBytes(before, (unsigned char *)r)) << "expected the record unchanged";
    }
}

} // namespace
