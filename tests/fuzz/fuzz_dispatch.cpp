// FMExternCallProc with any request kind, function index and parameter.
// Display is the recording double. The shared state carries over from one
// input to the next, as it does while the host keeps the library loaded.
#include "fuzzcheck.h"
#include "load.h"
#include "plugin.h"
#include "projectversion.h"

// Turns the fuzzer's bytes into one host request, sends it through FMExternCallProc and checks
// what came back against a model worked out here. The plug-in's state is read before and after the
// call; the branch for the request's kind and index edits the earlier copy into the state
// expected, and one comparison at the end catches a change to anything else. The result handle
// starts as "HOST", so a request that should write no answer must leave that text standing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kv::FuzzInput in = {data, size, 0};
    // Below 0x80 the byte is used raw, so unknown kinds are sent too; above, its low bit picks:
    // 0x81 gives an external call, 0x80 an initialise.
    uint8_t kind = in.Byte();
    // Mostly the kinds and indexes that do something.
    if (kind >= 0x80)
        kind = (kind & 1) ? kFMCallExternal : kFMCallInit;
    uint8_t pick = in.Byte();
    // Every index the functions take, and the one after them.
    static const uint32_t kIndexes = (uint32_t)HostFunctionSlots() + 1;
    // With 5 slots kIndexes is 6, so a pick of 11 gives index 5, one past the last. Picks from
    // 0xF0 up read a wider index from the input.
    uint32_t id = pick < 0xF0 ? pick % kIndexes : in.Word();
    kv::HostTreatment treatment = kv::ReadTreatment(in);
    int fail = treatment.fail;
    int16_t host_version = (int16_t)(in.Byte() | in.Byte() << 8);
    std::string parameter = in.Rest();
    int32_t reported = treatment.Reported((int32_t)parameter.size());

    FMHandle p = kv::NewText(parameter);
    FMHandle r = kv::NewText("HOST");
    // The size the host reports may differ from the parameter's real length, which is how the size
    // limits below are reached.
    HostReportSize(p, ForcedSize(reported));
    FMExternCallStruct record;
    HostRecord(&record, kind, id, p, (intptr_t)r);
    record.hostVersion = host_version;
    FMExternCallStruct sent = record;
    kv::PluginState before = kv::ReadPluginState();
    // The procedure stores the record's address whatever the kind, so this belongs to the expected
    // state of every branch.
    before.call_ptr = &record;
    HostResetCounts();
    kv::DisplayReset();
    host_fail_resize = fail;
    FMExternCallProc(&record);
    // Cleared at once, so that the forced failure covers this call alone.
    host_fail_resize = 0;
    kv::PluginState after = kv::ReadPluginState();
    std::string answer = kv::Content(r);
    int callbacks =
        host_counts.setHandleSize + host_counts.getHandleSize + host_counts.lastMemoryError;

    FUZZ_CHECK(gFMExternCallPtr == &record, "kind %u: gFMExternCallPtr is not the record", kind);
    if (kind == kFMCallInit) {
        FUZZ_CHECK(record.result == 4, "initialise: expected result 4, got %ld",
                   (long)record.result);
        // Initialise may change the result field and nothing else; with it patched here, the
        // comparison below holds for both cases.
        sent.result = 4;
    }
    FUZZ_CHECK(memcmp(&sent, &record, sizeof record) == 0,
               "kind %u, function %u: a record field changed", kind, id);
    FUZZ_CHECK(kv::display_calls.count == (kind == kFMCallExternal && id == kFnNumpad ? 1 : 0),
               "kind %u, function %u: %d Display calls", kind, id, kv::display_calls.count);

    kv::PluginState expected = before;
    if (kind == kFMCallInit) {
        expected.xcoord = -1;
        expected.ycoord = -1;
        memset(expected.myplus, 0, sizeof expected.myplus);
        memset(expected.myminus, 0, sizeof expected.myminus);
        expected.myplus[0] = '+';
        expected.myminus[0] = '-';
        FUZZ_CHECK(callbacks == 0, "initialise: %d callbacks", callbacks);
    } else if (kind == kFMCallExternal && id == kFnVersion) {
        static const std::string kVersion = kv::VersionText();
        const std::string want = fail ? "HOST" : kVersion;
        FUZZ_CHECK(answer == want, "Version: expected \"%s\", got \"%s\"", want.c_str(),
                   kv::Printable(answer).c_str());
        FUZZ_CHECK(host_counts.getHandleSize == 0, "Version read its parameter's size");
    } else if (kind == kFMCallExternal && id == kFnNumpad) {
        FUZZ_CHECK(kv::display_calls.parameter == p && kv::display_calls.result == r,
                   "Display was given other handles");
        FUZZ_CHECK(callbacks == 0, "Display's dispatch made %d callbacks", callbacks);
    } else if (kind == kFMCallExternal && id == kFnPosition) {
        if (reported < 0 || reported > 255) {
            // Refusal must also clear a position left by an earlier input: a reported 256 is
            // refused, 255 is not.
            FUZZ_CHECK(after.xcoord == -1 && after.ycoord == -1,
                       "refused position: expected -1|-1, got %d|%d", (int)after.xcoord,
                       (int)after.ycoord);
            FUZZ_CHECK(answer == (fail ? "HOST" : "$$001$$"), "refused position answered \"%s\"",
                       kv::Printable(answer).c_str());
        } else {
            FUZZ_CHECK(answer == "HOST", "accepted position answered \"%s\"",
                       kv::Printable(answer).c_str());
        }
        // Taken from the state after the call, so the final comparison passes over the
        // coordinates; only a refused position has its values checked.
        expected.xcoord = after.xcoord;
        expected.ycoord = after.ycoord;
    } else if (kind == kFMCallExternal && id == kFnSetCaption) {
        if (reported < 0 || reported > 256) {
            FUZZ_CHECK(answer == (fail ? "HOST" : "$$002$$"), "refused caption answered \"%s\"",
                       kv::Printable(answer).c_str());
        } else {
            std::string text = parameter.substr(0, (size_t)reported);
            // The caption ends at the first NUL: "ab\0cd" reported as 5 bytes gives "ab". Without
            // a NUL, find gives npos and the text stays whole.
            text = text.substr(0, text.find('\0'));
            FUZZ_CHECK(text == after.thecaption, "caption: expected \"%s\", got \"%s\"",
                       kv::Printable(text).c_str(), kv::Printable(after.thecaption).c_str());
            // A failed resize loses only the echo; the caption itself must still have been stored.
            FUZZ_CHECK(answer == (fail ? "HOST" : text), "caption echo \"%s\"",
                       kv::Printable(answer).c_str());
        }
        memcpy(expected.thecaption, after.thecaption, sizeof expected.thecaption);
    } else {
        char name[kAnswerSize];
        // Fails for a function that the host's list names but no branch above handles. The bound
        // is tested first, so an arbitrary 32-bit id never reaches the signed index.
        FUZZ_CHECK(kind != kFMCallExternal || id >= (uint32_t)kMostFunctions ||
                       HostFunctionName((int32_t)id, name, (int)sizeof name) == 0,
                   "function %u (\"%s\") is in %s but has no oracle: add one to "
                   "tests/fuzz/fuzz_dispatch.cpp",
                   id, name, kHostFunctionSource);
        // An index the host's list leaves empty: a function the plug-in
        // answers there is missing from that list.
        std::string hint;
        if (kind == kFMCallExternal)
            hint = std::string(", where ") + kHostFunctionSource +
                   " names no function: if the plug-in has one there, add its name to " +
                   kHostFunctionSource;
        FUZZ_CHECK(callbacks == 0, "kind %u, function %u: %d callbacks%s", kind, id, callbacks,
                   hint.c_str());
        FUZZ_CHECK(answer == "HOST", "kind %u, function %u: result became \"%s\"%s", kind, id,
                   kv::Printable(answer).c_str(), hint.c_str());
    }
    std::string d = kv::StateDifference(expected, after);
    FUZZ_CHECK(d.empty(), "kind %u, function %u: %s", kind, id, d.c_str());
    HostFreeAll();
    return 0;
}
