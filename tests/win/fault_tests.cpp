// Bad input and a failing host, through the plug-in's real export: every
// function with parameters of awkward sizes and sizes that are no size at
// all, result handles the host cannot resize, every request kind and a wide
// range of function indexes, and requests made while the keypad is open.
// The parameter sizes and the failed resizes of every function are checked
// here alone, with the callbacks each request makes, in order.
//
// Parameter data ends against an inaccessible page and every call record
// ends against one too, so reading a byte too many ends the run with a
// fault (see HostCatchFaults).
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypaddriver.h"
#include "keypadtext.h"
#include "keys.h"
#include "owner.h"
#include "plugintest.h"
#include "projectversion.h"
#include "script.h"

namespace {

// ---------------------------------------------------------------------------
// Driving the keypad from inside its own modal loop.

// What a test asks of one keypad opening, and what it saw there. Each
// says how its request must end: kKeypadNeverPainted for a request that must
// not open the keypad, else as its keys end it.
struct Opening {
    explicit Opening(KeypadEnding ending) : expected(ending) {}
    KeypadEnding expected;
    std::function<void(HWND)> inside; // runs first, once the keypad stands painted
    std::vector<int> keys;            // then pressed one after the other; the
                                      // driver ends a keypad they leave open
    bool painted = false;
    std::string title = kKeypadNotRead;         // after a paint, before any key
    std::string first_display = kKeypadNotRead; // the display before any key
    RECT place = {LONG_MIN, LONG_MIN, LONG_MIN, LONG_MIN};
};

// What a test's Opening does once its keypad stands painted.
int Inside(Opening *k, HWND w)
{
    k->painted = true;
    RedrawWindow(w, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    k->title = kv::Title(w);
    k->first_display = kv::DisplayText(w);
    GetWindowRect(w, &k->place);
    if (k->inside)
        k->inside(w);
    for (int id : k->keys)
        KeypadPress(w, id);
    return 0;
}

// Keypads that opened in requests that asked for none (each was ended with
// ESC as soon as it stood painted).
int unasked;

// Call records end just before an inaccessible page, behind a band of known
// bytes, so that reading past a record faults and writing in front of it
// shows. One per nesting depth, since a request made while the keypad is
// open must not write over the open request's record; each is ended when
// its request returns (HostEndRecord), so a callback through it afterwards
// ends the run with the fault named.
GuardedBlock blocks[4];
FMExternCallStruct *records[4];
int request_depth;

// The callbacks of each request, in order, as the host saw them: the
// record's callbacks are wrappers that log each call and forward it to the
// host's own, as "get(P) set(R,3) err=-108" (P the request's parameter
// handle, R its result handle, err= what lastMemoryError answered). One
// log per nesting depth: a callback belongs to the innermost request that
// is running.
struct CallLog {
    FMHandle parameter, result;
    std::string calls;
};
CallLog call_logs[4];

CallLog &RunningLog()
{
    return call_logs[request_depth > 0 ? request_depth - 1 : 0];
}

std::string HandleName(const CallLog &log, FMHandle h)
{
    if (h != NULL && h == log.result)
        return "R";
    if (h != NULL && h == log.parameter)
        return "P";
    char text[32];
    snprintf(text, sizeof text, "%p", (void *)h);
    return text;
}

void LogCall(const std::string &entry)
{
    CallLog &log = RunningLog();
    if (!log.calls.empty())
        log.calls += ' ';
    log.calls += entry;
}

void FMX_STDCALL LogSetHandleSize(FMHandle handle, int32_t size)
{
    LogCall("set(" + HandleName(RunningLog(), handle) + "," + std::to_string(size) + ")");
    HostSetHandleSize(handle, size);
}

int32_t FMX_STDCALL LogGetHandleSize(FMHandle handle)
{
    LogCall("get(" + HandleName(RunningLog(), handle) + ")");
    return HostGetHandleSize(handle);
}

int16_t FMX_STDCALL LogLastMemoryError(void)
{
    int16_t error = HostLastMemoryError();
    LogCall("err=" + std::to_string(error));
    return error;
}

// ---------------------------------------------------------------------------
// Requests as the host makes them, and what it can see afterwards.

// What a request that no calculation makes changes in the filled record.
struct RecordEdit {
    int kind = kFMCallExternal;
    int64_t index = -1; // >= 0: this function index instead of the name's
    bool instance_set = false;
    void *instance = NULL;
    bool version_set = false;
    int16_t version = 0;
    bool no_parameter = false; // no parameter handle at all
};

// Every request's record gets the logging callbacks, and the edit, if any.
void EditRecord(FMExternCallStruct *record, const void *context)
{
    const RecordEdit *e = (const RecordEdit *)context;
    if (e) {
        record->callKind = (unsigned char)e->kind;
        if (e->index >= 0)
            record->functionId = (uint32_t)e->index;
        if (e->instance_set)
            record->instanceHandle = e->instance;
        if (e->version_set)
            record->hostVersion = e->version;
        if (e->no_parameter)
            record->parameterHandle = NULL;
    }
    CallLog &log = RunningLog();
    log.parameter = record->parameterHandle;
    log.result = (FMHandle)record->result;
    log.calls.clear();
    record->setHandleSize = LogSetHandleSize;
    record->getHandleSize = LogGetHandleSize;
    record->lastMemoryError = LogLastMemoryError;
}

struct Seen {
    std::string answer;                // the result handle's bytes
    std::string calls;                 // the request's own callbacks, in order (CallLog)
    HostCounts counts;                 // callbacks made during the call, nested ones included
    std::string record_change;         // "none" when the record and its band kept every byte
    int32_t first_change, last_change; // kRecordKept, or record bytes the call changed
    bool parameter_kept;
    int dialogs; // dialogs created during the call
};

// Calls the function in this depth's guarded record, with the keypad, if
// any, driven by its test's Opening; a keypad that nobody asked for is ended
// at once.
Seen Request(const char *function, const std::string &parameter, Opening *opening = NULL,
             SizeReport reported = kRealSize, const RecordEdit *edit = NULL)
{
    HostRequest request = {function, parameter.data(), (int32_t)parameter.size(), reported, 0};
    request.edit = EditRecord;
    request.edit_context = edit;
    kv::Script steps = [opening](HWND w, int) { return Inside(opening, w); };
    KeypadScript script = kv::Scripted(opening ? &steps : NULL);
    KeypadRun run;
    HostAnswer answer;
    FMExternCallStruct *record = records[request_depth++];
    int sent = KeypadSend(&run, &script, request, &answer, record);
    request_depth--;
    EXPECT_TRUE(sent) << function;
    // A request that asked for no keypad is counted by the test's end
    // instead: some tests make a thousand of them.
    if (opening == NULL)
        unasked += run.dialogs;
    else
        EXPECT_TRUE(kv::EndedAs(opening->expected, run)) << "the keypad of " << function;
    EXPECT_NE(kKeypadEndedAtLimit, run.ending)
        << "the keypad was not driven to its end within the driver's limit, " << kKeypadLimitMs
        << " ms";
    EXPECT_NE(kKeypadEndedByForce, run.ending) << KeypadEndingText(run.ending);

    Seen seen;
    seen.calls = call_logs[request_depth].calls;
    seen.counts = answer.counts;
    seen.dialogs = run.dialogs;
    seen.first_change = answer.record_changed_at;
    seen.last_change = answer.record_last_changed_at;
    seen.record_change = "none";
    if (answer.record_changed_at != kRecordKept) {
        char text[96];
        snprintf(text, sizeof text, "byte %d of the record: 0x%02x became 0x%02x",
                 (int)answer.record_changed_at, answer.record_was, answer.record_became);
        seen.record_change = text;
    }
    EXPECT_LT(answer.size, (int32_t)sizeof answer.text) << "an answer longer than the host reads";
    seen.answer.assign(answer.text,
                       (size_t)answer.size < sizeof answer.text ? (size_t)answer.size : 0);
    seen.parameter_kept = answer.parameter_kept;
    return seen;
}

// Text of n bytes with no NUL and no bar: a reader that looks for either
// runs to the last byte. Digits, so that a number read from it runs to the
// end too.
std::string Digits(size_t n)
{
    std::string text(n, '0');
    for (size_t i = 0; i < n; i++)
        text[i] = (char)('0' + i % 10);
    return text;
}

std::string CountsText(const HostCounts &c)
{
    return "setHandleSize " + std::to_string(c.setHandleSize) + ", getHandleSize " +
           std::to_string(c.getHandleSize) + ", lastMemoryError " +
           std::to_string(c.lastMemoryError);
}

// Places the guarded call records once for the whole program, and frees
// them, and closes the owner window, at its end.
class CallRecordEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        for (int i = 0; i < 4; i++)
            records[i] = HostGuardedRecord(&blocks[i]);
    }
    void TearDown() override
    {
        OwnerClose();
        for (GuardedBlock &b : blocks)
            GuardedFree(&b);
    }
};

testing::Environment *const kEnvironment =
    testing::AddGlobalTestEnvironment(new CallRecordEnvironment);

class Fault : public kv::PluginTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(records[0] && records[1]) << "could not place the call records";
        unasked = 0;
        KeypadResetStrays();
        kv::PluginTest::SetUp();
    }
    void TearDown() override
    {
        kv::PluginTest::TearDown();
        EXPECT_EQ(0, unasked + KeypadStrays()) << "keypads opened that no test asked for";
    }
};

// ---------------------------------------------------------------------------

// The callbacks of a request that asks the parameter's size when queried
// and then hands back answer, as the log has them: setHandleSize to the
// answer's length, then lastMemoryError, which a working host answers 0.
std::string CallsAnswering(bool queried, const std::string &answer)
{
    std::string calls = queried ? "get(P)" : "";
    if (!calls.empty())
        calls += ' ';
    return calls + "set(R," + std::to_string(answer.size()) + ") err=0";
}

// Every function with parameters of every awkward size: what it answers,
// through which callbacks in which order, whether the keypad opens, and
// what it leaves for the next call. Sizes up to the limit are read, so
// their data sits against the inaccessible page. The sizes that are no
// size, and those beyond the limit that the data does not have, come with
// no data at all, so that reading any byte faults, and with a few bytes,
// as a host that reports a size its data does not have.
TEST_F(Fault, ParameterSizesOfEveryFunction)
{
    struct Size {
        size_t real;
        SizeReport reported;
    };
    const Size sizes[] = {{0, kRealSize},
                          {1, kRealSize},
                          {255, kRealSize},
                          {256, kRealSize},
                          {257, kRealSize},
                          {300, kRealSize},
                          {1000, kRealSize},
                          {1024, kRealSize},
                          {65536, kRealSize},
                          {0, ForcedSize(-1)},
                          {0, ForcedSize(INT32_MIN)},
                          {0, ForcedSize(257)},
                          {0, ForcedSize(INT32_MAX)},
                          {1, ForcedSize(-1)},
                          {4, ForcedSize(-1)},
                          {4, ForcedSize(INT32_MIN)}};
    enum Function { kVersion, kNumpad, kPosition, kSetCaption };
    const struct {
        Function fn;
        const char *name;
    } functions[] = {{kVersion, "Kvan_Version"},
                     {kNumpad, "Kvan_Numpad"},
                     {kPosition, "Kvan_Position"},
                     {kSetCaption, "Kvan_SetCaption"}};
    // The caption stored before each Kvan_SetCaption, which a refused one
    // must leave as the next keypad's title.
    const std::string caption_before = "Before the size";

    for (const auto &f : functions) {
        for (const Size &size : sizes) {
            std::string parameter = Digits(size.real);
            int64_t n = size.reported.forced ? size.reported.size : (int64_t)size.real;
            SCOPED_TRACE(std::string(f.name) + " with a parameter of " + std::to_string(size.real) +
                         " bytes, reported size " + std::to_string(n));
            ASSERT_EQ(4, (int)HostInit());

            // What each function answers, whether the keypad opens, and
            // whether it asks the parameter's size and writes a result.
            std::string expected;
            bool opens = false, queried = true, writes = true;
            switch (f.fn) {
            case kVersion:
                expected = kv::VersionText();
                queried = false;
                break;
            case kNumpad:
                opens = n >= 0 && n <= 256;
                expected = opens ? "" : "$$002$$";
                break;
            case kPosition:
                expected = n >= 0 && n <= 255 ? "HOST" : "$$001$$";
                writes = expected != "HOST";
                break;
            case kSetCaption:
                expected = n >= 0 && n <= 256 ? parameter : "$$002$$";
                ASSERT_EQ(caption_before, Request(f.name, caption_before).answer);
                break;
            }
            std::string calls = writes ? CallsAnswering(queried, expected) : "get(P)";

            // An open keypad is ended by the driver's ESC, and, for
            // Kvan_Numpad, once more by OK, which answers what the display
            // held: nothing.
            std::vector<std::vector<int>> endings = {{}};
            if (opens && f.fn == kNumpad)
                endings.push_back({kKeyOk});
            for (const std::vector<int> &keys : endings) {
                SCOPED_TRACE(!opens ? "no keypad" : keys.empty() ? "ended by ESC" : "ended by OK");
                Opening keypad(!opens         ? kKeypadNeverPainted
                               : keys.empty() ? kKeypadEndedByEsc
                                              : kKeypadEndedByScript);
                keypad.keys = keys;
                Seen seen = Request(f.name, parameter, &keypad, size.reported);
                EXPECT_EQ(expected, seen.answer) << "answer";
                EXPECT_EQ(calls, seen.calls) << "callbacks, in order";
                EXPECT_EQ(opens ? 1 : 0, seen.dialogs) << "dialogs created";
                EXPECT_EQ(opens, keypad.painted) << "keypad painted";
                if (opens) {
                    EXPECT_EQ("", keypad.first_display)
                        << "the keypad should open empty whatever the parameter, got \""
                        << keypad.first_display << "\"";
                }
                EXPECT_EQ("none", seen.record_change) << "the record must not be written";
                EXPECT_TRUE(seen.parameter_kept) << "the parameter handle must not be written";
            }

            // The caption an accepted parameter stored, up to its first NUL
            // (the digits have none), is the next keypad's title; a refused
            // one left the caption before.
            if (f.fn == kSetCaption) {
                Opening next(kKeypadEndedByEsc);
                Request("Kvan_Numpad", "", &next);
                std::string title = expected == "$$002$$" ? caption_before : parameter;
                EXPECT_EQ(title, next.title)
                    << "the next keypad's title: got " << kv::Quoted(next.title);
            }
        }
    }
}

// With a host that cannot resize the result, every function leaves the
// host's text in place and the call goes on as after a success: the
// resize is asked for, lastMemoryError tells of the failure, and nothing
// more is written.
TEST_F(Fault, FailedResizeLeavesTheHostText)
{
    const KeypadEnding no_keypad = kKeypadNeverPainted, by_keys = kKeypadEndedByScript;
    const std::string version_calls =
        "set(R," + std::to_string(kv::VersionText().size()) + ") err=-108";
    const struct {
        const char *name;
        const char *fn;
        std::string parameter;
        bool no_parameter; // the record carries no parameter handle
        std::vector<int> keys;
        KeypadEnding ending;
        std::string calls;
    } cases[] = {
        {"Kvan_Version", "Kvan_Version", "", false, {}, no_keypad, version_calls},
        {"Kvan_Version with no parameter handle",
         "Kvan_Version",
         "",
         true,
         {},
         no_keypad,
         version_calls},
        {"Kvan_SetCaption accepted",
         "Kvan_SetCaption",
         "Failed title",
         false,
         {},
         no_keypad,
         "get(P) set(R,12) err=-108"},
        {"Kvan_SetCaption accepted, empty",
         "Kvan_SetCaption",
         "",
         false,
         {},
         no_keypad,
         "get(P) set(R,0) err=-108"},
        {"Kvan_SetCaption refused",
         "Kvan_SetCaption",
         Digits(257),
         false,
         {},
         no_keypad,
         "get(P) set(R,7) err=-108"},
        {"Kvan_Position accepted", "Kvan_Position", "300|200", false, {}, no_keypad, "get(P)"},
        {"Kvan_Position refused",
         "Kvan_Position",
         Digits(256),
         false,
         {},
         no_keypad,
         "get(P) set(R,7) err=-108"},
        {"Kvan_Numpad after OK",
         "Kvan_Numpad",
         "",
         false,
         {kKey1, kKey2, kKey3, kKeyOk},
         by_keys,
         "get(P) set(R,3) err=-108"},
        {"Kvan_Numpad after ESC",
         "Kvan_Numpad",
         "",
         false,
         {kKey4, kKeyEsc},
         by_keys,
         "get(P) set(R,0) err=-108"},
        {"Kvan_Numpad refused",
         "Kvan_Numpad",
         Digits(257),
         false,
         {},
         no_keypad,
         "get(P) set(R,7) err=-108"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Opening keypad(c.ending);
        keypad.keys = c.keys;
        RecordEdit edit;
        edit.no_parameter = c.no_parameter;
        host_fail_resize = 1;
        Seen seen = Request(c.fn, c.parameter, &keypad, kRealSize, &edit);
        host_fail_resize = 0;
        EXPECT_EQ("HOST", seen.answer) << "answer";
        EXPECT_EQ(c.calls, seen.calls) << "callbacks, in order";
        EXPECT_EQ(c.ending != no_keypad, keypad.painted) << "keypad painted";
        EXPECT_EQ("none", seen.record_change) << "the record must not be written";
        EXPECT_TRUE(seen.parameter_kept) << "the parameter handle must not be written";
    }
}

// The caption is stored before it is echoed: a failed echo still changes
// the title of the next keypad, and a refused one does not.
TEST_F(Fault, FailedResizeStillStoresTheCaption)
{
    ASSERT_EQ("Before", Request("Kvan_SetCaption", "Before").answer);
    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request("Kvan_SetCaption", "Stored anyway").answer);
    host_fail_resize = 0;

    Opening first(kKeypadEndedByEsc);
    EXPECT_EQ("", Request("Kvan_Numpad", "", &first).answer);
    EXPECT_EQ("Stored anyway", first.title) << "title after a failed echo";

    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request("Kvan_SetCaption", Digits(300)).answer);
    host_fail_resize = 0;
    Opening second(kKeypadEndedByEsc);
    EXPECT_EQ("", Request("Kvan_Numpad", "", &second).answer);
    EXPECT_EQ("Stored anyway", second.title) << "title after a refused caption";
}

// Kvan_Position cancels a pending position before it looks at its
// parameter, so a refusal whose marker cannot be written still leaves none.
// An accepted position writes nothing, so a failing host does not affect it.
TEST_F(Fault, FailedResizeStillCancelsThePosition)
{
    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request("Kvan_Position", "300|200").answer);
    host_fail_resize = 0;
    Opening placed(kKeypadEndedByEsc);
    Request("Kvan_Numpad", "", &placed);
    EXPECT_TRUE(placed.place.left == 300 && placed.place.top == 200)
        << "keypad after an accepted position: expected at (300, 200), got (" << placed.place.left
        << ", " << placed.place.top << ")";

    ASSERT_EQ("HOST", Request("Kvan_Position", "300|200").answer);
    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request("Kvan_Position", Digits(256)).answer);
    host_fail_resize = 0;
    Opening next(kKeypadEndedByEsc);
    Request("Kvan_Numpad", "", &next);
    POINT p = kv::CentredOnDesktop(next.place);
    EXPECT_TRUE(next.place.left == p.x && next.place.top == p.y)
        << "keypad after a refused position: expected centred at (" << p.x << ", " << p.y
        << "), got (" << next.place.left << ", " << next.place.top << ")";
}

// An entry that could not be handed back is lost: nothing of it is left
// for the next keypad or its answer, whether OK or ESC ended its keypad.
TEST_F(Fault, FailedResizeLosesTheEntry)
{
    const struct {
        const char *what;
        std::vector<int> keys;
    } cases[] = {
        {"12, minus, OK", {kKey1, kKey2, kKeyMinus, kKeyOk}},
        {"7, OK", {kKey7, kKeyOk}},
        {"9, ESC", {kKey9, kKeyEsc}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Opening lost(kKeypadEndedByScript);
        lost.keys = c.keys;
        host_fail_resize = 1;
        EXPECT_EQ("HOST", Request("Kvan_Numpad", "", &lost).answer);
        host_fail_resize = 0;
        EXPECT_TRUE(lost.painted) << "the keypad was never painted";

        Opening next(kKeypadEndedByScript);
        next.keys = {kKeyOk};
        Seen seen = Request("Kvan_Numpad", "", &next);
        EXPECT_EQ("", next.first_display)
            << "the next keypad should open empty, its display read \"" << next.first_display
            << "\"";
        EXPECT_EQ("", seen.answer)
            << "OK on the next, empty keypad: got " << kv::Quoted(seen.answer);
    }
}

// A keypad that cannot open (the record names a module without the
// keypad's template) leaves the entry empty: the call answers at once with
// empty text, as after ESC.
TEST_F(Fault, KeypadThatCannotOpenAnswersEmpty)
{
    const struct {
        const char *what;
        void *instance;
    } cases[] = {
        {"the host program's module", GetModuleHandleA(NULL)},
        {"no module", NULL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        RecordEdit edit;
        edit.instance_set = true;
        edit.instance = c.instance;
        Opening keypad(kKeypadNeverPainted);
        Seen seen = Request("Kvan_Numpad", "", &keypad, kRealSize, &edit);
        EXPECT_EQ("", seen.answer);
        EXPECT_EQ(1, seen.counts.setHandleSize);
        EXPECT_FALSE(keypad.painted) << "a keypad was painted from a module without its template";
    }
}

// The display is read with a limit of 255 characters. A longer text put
// there from outside is read as its first 255, and no key writes past the
// working buffer: the caption, the position and the sign keys' buffers are
// intact afterwards.
TEST_F(Fault, OverlongDisplayText)
{
    ASSERT_EQ("Long display", Request("Kvan_SetCaption", "Long display").answer);
    const std::string ones(1000, '1');
    const struct {
        const char *what;
        std::vector<int> keys;
        std::string expected; // empty: checked only for length and characters
    } cases[] = {
        {"OK", {kKeyOk}, std::string(255, '1')},
        {"backspace", {kKeyBack, kKeyOk}, std::string(254, '1')},
        {"plus", {kKeyPlus, kKeyOk}, "+" + std::string(254, '1')},
        {"minus twice", {kKeyMinus, kKeyMinus, kKeyOk}, "-" + std::string(254, '1')},
        {"ESC", {kKeyEsc}, ""},
        // What a digit or "." does on a full text is the keypad's choice; it
        // must stay within the 255 characters and add nothing else.
        {"digit", {kKey7, kKeyOk}, "?"},
        {"point", {kKeyPoint, kKeyOk}, "?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Opening keypad(kKeypadEndedByScript);
        keypad.inside = [&](HWND w) { SetDlgItemTextA(w, kDisplay, ones.c_str()); };
        keypad.keys = c.keys;
        std::string answer = Request("Kvan_Numpad", "", &keypad).answer;
        if (c.expected != "?") {
            EXPECT_EQ(c.expected, answer);
        } else {
            EXPECT_TRUE(answer.size() <= 255 && answer.size() >= 254 &&
                        answer.find_first_not_of(c.keys[0] == kKey7 ? "17" : "1.") ==
                            std::string::npos)
                << "expected at most 255 characters of the display and the key, got "
                << kv::Quoted(answer);
        }
    }
    const struct {
        std::vector<int> keys;
        const char *expected;
    } after[] = {
        {{kKeyPlus, kKey5, kKeyOk}, "+5"},
        {{kKey5, kKeyMinus, kKeyOk}, "-5"},
    };
    for (const auto &a : after) {
        Opening keypad(kKeypadEndedByScript);
        keypad.keys = a.keys;
        std::string answer = Request("Kvan_Numpad", "", &keypad).answer;
        EXPECT_EQ(a.expected, answer) << "a sign key after the long texts";
        EXPECT_EQ("Long display", keypad.title) << "title after the long texts";
        POINT p = kv::CentredOnDesktop(keypad.place);
        EXPECT_TRUE(keypad.place.left == p.x && keypad.place.top == p.y)
            << "with no position set the keypad should be centred at (" << p.x << ", " << p.y
            << "), it stood at (" << keypad.place.left << ", " << keypad.place.top << ")";
    }
}

// Only an initialise request writes the record, and only an external call
// reaches a function: every other kind leaves everything as it was, the
// record, the result and the parameter, and makes no callback. Each kind
// with the index of Kvan_Version, 0, which would answer the version, and
// of Kvan_SetCaption, not 0, which would echo the parameter and uses every
// callback.
TEST_F(Fault, EveryRequestKind)
{
    const struct {
        const char *name;
        std::string answer; // to an external call
        int size_queries;   // getHandleSize calls of an external call
    } functions[] = {{"Kvan_Version", kv::VersionText(), 0}, {"Kvan_SetCaption", "Kinds", 1}};
    for (const auto &f : functions) {
        for (int kind = 0; kind < 256; kind++) {
            SCOPED_TRACE(std::string(f.name) + "'s index, request kind " + std::to_string(kind));
            RecordEdit edit;
            edit.kind = kind;
            edit.version_set = true;
            edit.version = (int16_t)(kind * 257 - 32768);
            Seen seen = Request(f.name, "Kinds", NULL, kRealSize, &edit);
            if (kind == kFMCallInit) {
                // The initialise answer, 4, over the result handle that was there.
                const int32_t result_at = (int32_t)offsetof(FMExternCallStruct, result);
                EXPECT_TRUE(seen.first_change >= result_at && seen.last_change < result_at + 4)
                    << "the initialise request may write its answer alone; got "
                    << seen.record_change << " to byte " << seen.last_change;
            } else {
                EXPECT_EQ("none", seen.record_change) << "the record must keep every byte";
            }
            bool external = kind == kFMCallExternal;
            EXPECT_EQ(external ? f.answer : "HOST", seen.answer) << "result handle";
            int writes = external ? 1 : 0, queries = external ? f.size_queries : 0;
            EXPECT_TRUE(seen.counts.setHandleSize == writes &&
                        seen.counts.lastMemoryError == writes &&
                        seen.counts.getHandleSize == queries)
                << "callbacks: expected setHandleSize " << writes << ", getHandleSize " << queries
                << ", lastMemoryError " << writes << "; got " << CountsText(seen.counts);
            EXPECT_TRUE(seen.parameter_kept) << "the parameter handle must not be written";
        }
    }
}

// Only the indexes of the four functions reach one, whatever bits an index
// has above them. Kvan_Numpad opens the keypad and has its own test below.
TEST_F(Fault, EveryFunctionIndex)
{
    const uint32_t version = kv::IndexOf("Kvan_Version"), numpad = kv::IndexOf("Kvan_Numpad"),
                   position = kv::IndexOf("Kvan_Position"),
                   caption = kv::IndexOf("Kvan_SetCaption");
    std::vector<uint32_t> indexes;
    for (uint32_t i = 0; i <= 1000; i++)
        if (i != numpad)
            indexes.push_back(i);
    // Indexes that a narrower or signed reading would take for a function.
    const uint32_t wide[] = {0x100,      0x102,      0x103,      0x104,      0x10000,
                             0x10002,    0x10003,    0x10004,    0x01000000, 0x7FFFFFFF,
                             0x80000000, 0x80000002, 0x80000003, 0x80000004, 0xFFFF0002,
                             0xFFFFFF02, 0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF};
    indexes.insert(indexes.end(), wide, wide + sizeof wide / sizeof wide[0]);

    int failures = 0;
    for (uint32_t fn : indexes) {
        SCOPED_TRACE("function index " + std::to_string(fn));
        RecordEdit edit;
        edit.index = fn;
        Seen seen = Request("Kvan_SetCaption", "Sweep", NULL, kRealSize, &edit);
        std::string expected = "HOST";
        HostCounts calls = {0, 0, 0, -1};
        if (fn == version) {
            expected = kv::VersionText();
            calls = {1, 0, 1, -1};
        } else if (fn == position) {
            calls = {0, 1, 0, -1};
        } else if (fn == caption) {
            expected = "Sweep";
            calls = {1, 1, 1, -1};
        }
        bool ok = true;
        ok &= seen.answer == expected;
        ok &= seen.counts.setHandleSize == calls.setHandleSize &&
              seen.counts.getHandleSize == calls.getHandleSize &&
              seen.counts.lastMemoryError == calls.lastMemoryError;
        ok &= seen.dialogs == 0;
        ok &= seen.record_change == "none" && seen.parameter_kept;
        if (!ok && ++failures <= 20) {
            ADD_FAILURE() << "expected answer " << kv::Quoted(expected) << ", " << CountsText(calls)
                          << ", no dialog, record and parameter kept; got "
                          << kv::Quoted(seen.answer) << ", " << CountsText(seen.counts) << ", "
                          << seen.dialogs << " dialog(s), record change " << seen.record_change
                          << ", parameter " << (seen.parameter_kept ? "kept" : "written");
        }
    }
    EXPECT_EQ(0, failures) << "function indexes that misbehaved (the first 20 are listed)";
}

TEST_F(Fault, TheNumpadIndexOpensTheKeypad)
{
    Opening keypad(kKeypadEndedByEsc);
    Seen seen = Request("Kvan_Numpad", "Sweep", &keypad);
    EXPECT_TRUE(keypad.painted) << "Kvan_Numpad's index should open the keypad";
    EXPECT_EQ(1, seen.dialogs) << "dialogs created";
    EXPECT_EQ("", seen.answer) << "ESC";
    EXPECT_EQ("none", seen.record_change);
}

// The host may call again while the keypad runs its own loop, each request
// in a record of its own that ends when it returns. The nested requests
// answer as usual, and the outer keypad still answers exactly the keys
// pressed on it, through its own record: also when another keypad opened
// and closed meanwhile, and after every function and an initialise request
// had been called and their records ended.
TEST_F(Fault, NestedRequestsWhileTheKeypadIsOpen)
{
    ASSERT_EQ("Outer", Request("Kvan_SetCaption", "Outer").answer);
    struct Nested {
        const char *what;
        const char *fn;
        const char *parameter;
        std::string expected;
    };
    const Nested nested[] = {
        {"Kvan_SetCaption", "Kvan_SetCaption", "Nested", "Nested"},
        {"Kvan_Version", "Kvan_Version", "", kv::VersionText()},
        {"Kvan_SetCaption refused", "Kvan_SetCaption", nullptr, "$$002$$"},
        {"Kvan_Numpad refused", "Kvan_Numpad", nullptr, "$$002$$"},
        {"Kvan_Position", "Kvan_Position", "50|60", "HOST"},
    };
    Opening inner(kKeypadEndedByScript);
    inner.keys = {kKey7, kKeyPoint, kKeyOk};
    std::string inner_answer, title_after, display_after, display_before;
    intptr_t init_answer = 0;
    std::vector<std::string> answers;

    Opening outer(kKeypadEndedByScript);
    outer.inside = [&](HWND w) {
        KeypadPress(w, kKey4);
        KeypadPress(w, kKey2);
        display_before = kv::DisplayText(w);
        // A second keypad over the first, before the position is set, so
        // that it does not use it.
        inner_answer = Request("Kvan_Numpad", "", &inner).answer;
        init_answer = HostInit();
        for (const Nested &n : nested)
            answers.push_back(Request(n.fn, n.parameter ? n.parameter : Digits(300)).answer);
        RedrawWindow(w, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        title_after = kv::Title(w);
        display_after = kv::DisplayText(w);
    };
    outer.keys = {kKeyPoint, kKey5, kKeyMinus, kKeyOk};
    Seen seen = Request("Kvan_Numpad", "", &outer);

    ASSERT_TRUE(outer.painted) << "the outer keypad was never painted";
    EXPECT_EQ("Outer", outer.title);
    EXPECT_TRUE(inner.painted) << "the nested keypad was never painted";
    EXPECT_EQ("7.", inner_answer) << "nested Kvan_Numpad";
    EXPECT_EQ(4, init_answer) << "nested initialise request";
    for (size_t i = 0; i < sizeof nested / sizeof nested[0] && i < answers.size(); i++)
        EXPECT_EQ(nested[i].expected, answers[i])
            << "nested " << nested[i].what << ": expected \"" << nested[i].expected << "\", got "
            << kv::Quoted(answers[i]);
    EXPECT_EQ("42", display_before);
    EXPECT_EQ("42", display_after) << "the outer display after the nested requests";
    EXPECT_EQ("Nested", title_after) << "the outer keypad's title after a nested caption and a "
                                        "paint: expected \"Nested\", got \""
                                     << title_after << "\"";
    EXPECT_EQ("-42.5", seen.answer) << "outer Kvan_Numpad";
    EXPECT_EQ("none", seen.record_change);

    // The position set from inside is used by the next opening.
    Opening next(kKeypadEndedByEsc);
    Request("Kvan_Numpad", "", &next);
    EXPECT_TRUE(next.place.left == 50 && next.place.top == 60)
        << "the next keypad: expected at (50, 60) from the nested position, got ("
        << next.place.left << ", " << next.place.top << ")";
    EXPECT_EQ("Nested", next.title);
}

} // namespace
