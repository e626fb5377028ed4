// Bad input and a failing host, through the plug-in's real export: every
// function with parameters of awkward sizes and sizes that are no size at
// all, result handles the host cannot resize, every request kind and a wide
// range of function indexes, and requests made while the keypad is open.
//
// Parameter data ends against an inaccessible page and every call record
// ends against one too, so reading a byte too many ends the run with a
// fault (see HostCatchFaults).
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
#include "owner.h"
#include "resource.h"
#include "version.h"

namespace {

// ---------------------------------------------------------------------------
// Driving the keypad from inside its own modal loop.

// What a test asks of one keypad opening, and what it saw there.
struct Keypad {
    std::function<void(HWND)> inside; // runs first, once the keypad stands painted
    std::vector<int> keys;            // then pressed one after the other; the
                                      // driver ends a keypad they leave open
    bool shown = false;
    std::string title;         // after a paint, before any key
    std::string first_display; // the display before any key
    RECT place = {0, 0, 0, 0};
};

void Press(HWND keypad, int id)
{
    KeypadPress(keypad, id);
}

int RunKeypad(HWND w, int, void *context)
{
    Keypad *k = (Keypad *)context;
    k->shown = true;
    RedrawWindow(w, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    k->title = Title(w);
    k->first_display = Display(w);
    GetWindowRect(w, &k->place);
    if (k->inside)
        k->inside(w);
    for (int id : k->keys)
        Press(w, id);
    return 0;
}

// Keypads that opened in requests that asked for none (each was ended with
// ESC as soon as it stood painted).
int unasked;

// Makes the record's call with the keypad, if any, driven by its test's
// Keypad; a keypad that nobody asked for is ended at once.
KeypadRun Drive(FMExternCallStruct *record, Keypad *keypad)
{
    KeypadScript script = {keypad ? RunKeypad : NULL, NULL, keypad, 0, 0};
    KeypadRun run;
    KeypadDriveRecord(&run, &script, record);
    if (keypad == NULL)
        unasked += run.dialogs;
    EXPECT_NE(kKeypadEndedByWatchdog, run.ending)
        << "the keypad was not driven to its end within " << kKeypadLimitMs << " ms";
    EXPECT_NE(kKeypadEndedByForce, run.ending) << KeypadEndingText(run.ending);
    return run;
}

// Call records end just before an inaccessible page, behind a band of known
// bytes, so that reading past a record faults and writing in front of it
// shows. One per nesting depth: a nested request's record must outlive the
// outer request, whose last callbacks go through it.
GuardedBlock blocks[4];
FMExternCallStruct *records[4];
int request_depth;

// Fills the record the way the host does, unused bytes and the band in
// front of it with kRecordFill.
void FillRecord(FMExternCallStruct *record, unsigned char kind, uint32_t function_id,
                FMHandle parameter, intptr_t result)
{
    memset((unsigned char *)record - kRecordBand, kRecordFill, kRecordBand);
    HostRecord(record, kind, function_id, parameter, result);
}

// The record and its band as they stand, to compare after a call.
std::string RecordBytes(FMExternCallStruct *record)
{
    return std::string((const char *)record - kRecordBand, kRecordBand + sizeof *record);
}

// The first byte offset (from the record's start) at which two snapshots
// differ, for messages.
std::string FirstDifference(const std::string &before, const std::string &after)
{
    for (size_t i = 0; i < before.size(); i++) {
        if (before[i] != after[i]) {
            char text[96];
            snprintf(text, sizeof text, "byte %d of the record: 0x%02x became 0x%02x",
                     (int)i - (int)kRecordBand, (unsigned char)before[i], (unsigned char)after[i]);
            return text;
        }
    }
    return "none";
}

// ---------------------------------------------------------------------------
// Requests as the host makes them, and what it can see afterwards.

struct Seen {
    std::string answer;        // the result handle's bytes
    HostCounts counts;         // callbacks made during the call, nested ones included
    std::string record_change; // "none" when the record and its band kept every byte
    bool parameter_kept;
    int dialogs; // dialogs created during the call
};

Seen Request(uint32_t function_id, const std::string &parameter, Keypad *keypad = NULL,
             SizeReport reported = kRealSize)
{
    Seen seen;
    FMHandle param = HostNewHandle(parameter.data(), (int32_t)parameter.size());
    HostReportSize(param, reported);
    FMHandle result = HostNewHandle("HOST", 4);
    FMExternCallStruct *record = records[request_depth];
    FillRecord(record, kFMCallExternal, function_id, param, (intptr_t)result);
    std::string before = RecordBytes(record);

    HostCounts counts = host_counts;
    request_depth++;
    KeypadRun run = Drive(record, keypad);
    request_depth--;
    seen.counts.setHandleSize = host_counts.setHandleSize - counts.setHandleSize;
    seen.counts.getHandleSize = host_counts.getHandleSize - counts.getHandleSize;
    seen.counts.lastMemoryError = host_counts.lastMemoryError - counts.lastMemoryError;
    seen.dialogs = run.dialogs;

    seen.record_change = FirstDifference(before, RecordBytes(record));
    seen.answer.assign((const char *)*result, (size_t)HostSize(result));
    seen.parameter_kept = HostSize(param) == (int32_t)parameter.size() &&
                          memcmp(*param, parameter.data(), parameter.size()) == 0;
    HostFreeHandle(param);
    HostFreeHandle(result);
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

std::string Quoted(const std::string &text)
{
    return "\"" + text + "\" (" + std::to_string(text.size()) + " bytes)";
}

std::string CountsText(const HostCounts &c)
{
    return "setHandleSize " + std::to_string(c.setHandleSize) + ", getHandleSize " +
           std::to_string(c.getHandleSize) + ", lastMemoryError " +
           std::to_string(c.lastMemoryError);
}

// Where the keypad goes with no one-shot position: centred on the desktop.
POINT Centred(const RECT &keypad)
{
    RECT desk;
    GetWindowRect(GetDesktopWindow(), &desk);
    int32_t roomx = (desk.right - desk.left) - (keypad.right - keypad.left);
    int32_t roomy = (desk.bottom - desk.top) - (keypad.bottom - keypad.top);
    POINT p = {desk.left + roomx / 2, desk.top + roomy / 2};
    return p;
}

class KeypadEnvironment : public testing::Environment {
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

testing::Environment *const kEnvironment = testing::AddGlobalTestEnvironment(new KeypadEnvironment);

class Fault : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(records[0] && records[1]) << "could not place the call records";
        host_fail_resize = 0;
        unasked = 0;
        KeypadResetStrays();
        // No one-shot position left over from another test.
        ASSERT_EQ(4, (int)HostInit());
        ASSERT_TRUE(OwnerActivate()) << "the host's owner window did not become active";
    }
    void TearDown() override
    {
        host_fail_resize = 0;
        EXPECT_EQ(0, unasked + KeypadStrays()) << "keypads opened that no test asked for";
    }
};

// ---------------------------------------------------------------------------

// Every function with parameters of every awkward size. Sizes up to the
// limit are read, so their data sits against the inaccessible page; the
// negative sizes come with no data at all.
TEST_F(Fault, ParameterSizesOfEveryFunction)
{
    struct Size {
        size_t real;
        SizeReport reported;
    };
    const Size sizes[] = {{0, kRealSize},     {1, kRealSize},      {255, kRealSize},
                          {256, kRealSize},   {257, kRealSize},    {1024, kRealSize},
                          {65536, kRealSize}, {0, ForcedSize(-1)}, {0, ForcedSize(INT32_MIN)}};
    const struct {
        FunctionIndex fn;
        const char *name;
    } functions[] = {{kFnVersion, "Kvan_Version"},
                     {kFnNumpad, "Kvan_Numpad"},
                     {kFnPosition, "Kvan_Position"},
                     {kFnSetCaption, "Kvan_SetCaption"}};

    for (const auto &f : functions) {
        for (const Size &size : sizes) {
            std::string parameter = Digits(size.real);
            int64_t n = size.reported.forced ? size.reported.size : (int64_t)size.real;
            SCOPED_TRACE(std::string(f.name) + " with a parameter of reported size " +
                         std::to_string(n));
            ASSERT_EQ(4, (int)HostInit());

            // What each function answers, whether the keypad opens, and how
            // many results it writes.
            std::string expected;
            bool opens = false;
            int writes = 1;
            int size_queries = 1;
            switch (f.fn) {
            case kFnVersion:
                expected = KV_VERSION_TEXT;
                size_queries = 0;
                break;
            case kFnNumpad:
                opens = n >= 0 && n <= 256;
                expected = opens ? "" : "$$002$$";
                break;
            case kFnPosition:
                expected = n >= 0 && n <= 255 ? "HOST" : "$$001$$";
                writes = expected == "HOST" ? 0 : 1;
                break;
            case kFnSetCaption:
                expected = n >= 0 && n <= 256 ? parameter : "$$002$$";
                break;
            }

            Keypad keypad; // no keys: the driver ends it with ESC once it shows
            Seen seen = Request(f.fn, parameter, &keypad, size.reported);
            EXPECT_EQ(expected, seen.answer)
                << "answer: expected " << quoted(expected) << ", got " << quoted(seen.answer);
            EXPECT_EQ(opens ? 1 : 0, seen.dialogs)
                << "dialogs created: expected " << (opens ? 1 : 0) << ", got " << seen.dialogs;
            EXPECT_EQ(opens, keypad.shown)
                << "keypad shown: expected " << opens << ", got " << keypad.shown;
            if (opens) {
                EXPECT_EQ("", keypad.first_display)
                    << "the keypad should open empty whatever the parameter, got \""
                    << keypad.first_display << "\"";
            }
            EXPECT_TRUE(seen.counts.setHandleSize == writes &&
                        seen.counts.lastMemoryError == writes &&
                        seen.counts.getHandleSize == size_queries)
                << "callbacks: expected setHandleSize " << writes << ", getHandleSize "
                << size_queries << ", lastMemoryError " << writes << "; got "
                << CountsText(seen.counts);
            EXPECT_EQ("none", seen.record_change) << "the record must not be written";
            EXPECT_TRUE(seen.parameter_kept) << "the parameter handle must not be written";
        }
    }
}

// With a host that cannot resize the result, every function leaves the
// host's text in place and the call goes on as after a success.
TEST_F(Fault, FailedResizeLeavesTheHostText)
{
    const struct {
        const char *name;
        uint32_t fn;
        std::string parameter;
        std::vector<int> keys;
        int writes;
    } cases[] = {
        {"Kvan_Version", kFnVersion, "", {}, 1},
        {"Kvan_SetCaption accepted", kFnSetCaption, "Failed title", {}, 1},
        {"Kvan_SetCaption refused", kFnSetCaption, Digits(257), {}, 1},
        {"Kvan_Position accepted", kFnPosition, "300|200", {}, 0},
        {"Kvan_Position refused", kFnPosition, Digits(256), {}, 1},
        {"Kvan_Numpad after OK", kFnNumpad, "", {IDC_KEY1, IDC_KEY2, IDC_KEY3, IDC_KEYOK}, 1},
        {"Kvan_Numpad after ESC", kFnNumpad, "", {IDC_KEY4, IDC_KEYESC}, 1},
        {"Kvan_Numpad refused", kFnNumpad, Digits(257), {}, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Keypad keypad;
        keypad.keys = c.keys;
        host_fail_resize = 1;
        Seen seen = Request(c.fn, c.parameter, &keypad);
        host_fail_resize = 0;
        EXPECT_EQ("HOST", seen.answer)
            << "answer: expected the host's \"HOST\" (4 bytes), got " << quoted(seen.answer);
        EXPECT_EQ(c.writes, seen.counts.setHandleSize)
            << "setHandleSize calls: expected " << c.writes << ", got "
            << seen.counts.setHandleSize;
        EXPECT_EQ(c.writes, seen.counts.lastMemoryError)
            << "lastMemoryError calls: expected " << c.writes << ", got "
            << seen.counts.lastMemoryError;
        bool opens = c.fn == kFnNumpad && c.parameter.size() <= 256;
        EXPECT_EQ(opens, keypad.shown)
            << "keypad shown: expected " << opens << ", got " << keypad.shown;
        EXPECT_EQ("none", seen.record_change) << "the record must not be written";
    }
}

// The caption is stored before it is echoed: a failed echo still changes
// the title of the next keypad, and a refused one does not.
TEST_F(Fault, FailedResizeStillStoresTheCaption)
{
    ASSERT_EQ("Before", Request(kFnSetCaption, "Before").answer);
    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request(kFnSetCaption, "Stored anyway").answer);
    host_fail_resize = 0;

    Keypad first;
    EXPECT_EQ("", Request(kFnNumpad, "", &first).answer);
    EXPECT_EQ("Stored anyway", first.title)
        << "title after a failed echo: expected \"Stored anyway\", got \"" << first.title << "\"";

    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request(kFnSetCaption, Digits(300)).answer);
    host_fail_resize = 0;
    Keypad second;
    EXPECT_EQ("", Request(kFnNumpad, "", &second).answer);
    EXPECT_EQ("Stored anyway", second.title)
        << "title after a refused caption: expected the earlier \"Stored anyway\", got \""
        << second.title << "\"";
}

// Kvan_Position cancels a pending position before it looks at its
// parameter, so a refusal whose marker cannot be written still leaves none.
// An accepted position writes nothing, so a failing host does not affect it.
TEST_F(Fault, FailedResizeStillCancelsThePosition)
{
    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request(kFnPosition, "300|200").answer);
    host_fail_resize = 0;
    Keypad placed;
    Request(kFnNumpad, "", &placed);
    EXPECT_TRUE(placed.place.left == 300 && placed.place.top == 200)
        << "keypad after an accepted position: expected at (300, 200), got (" << placed.place.left
        << ", " << placed.place.top << ")";

    ASSERT_EQ("HOST", Request(kFnPosition, "300|200").answer);
    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request(kFnPosition, Digits(256)).answer);
    host_fail_resize = 0;
    Keypad next;
    Request(kFnNumpad, "", &next);
    POINT p = Centred(next.place);
    EXPECT_TRUE(next.place.left == p.x && next.place.top == p.y)
        << "keypad after a refused position: expected centred at (" << p.x << ", " << p.y
        << "), got (" << next.place.left << ", " << next.place.top << ")";
}

// An entry that could not be handed back is lost: nothing of it is left
// for the next keypad or its answer.
TEST_F(Fault, FailedResizeLosesTheEntry)
{
    Keypad lost;
    lost.keys = {IDC_KEY1, IDC_KEY2, IDC_KEYMINUS, IDC_KEYOK};
    host_fail_resize = 1;
    EXPECT_EQ("HOST", Request(kFnNumpad, "", &lost).answer);
    host_fail_resize = 0;
    EXPECT_TRUE(lost.shown) << "the keypad did not show";

    Keypad next;
    next.keys = {IDC_KEYOK};
    Seen seen = Request(kFnNumpad, "", &next);
    EXPECT_EQ("", next.first_display)
        << "the next keypad should open empty, it showed \"" << next.first_display << "\"";
    EXPECT_EQ("", seen.answer) << "OK on the next, empty keypad: expected empty text, got "
                               << quoted(seen.answer);
}

// A keypad that cannot be shown (the record names a module without the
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
        FMHandle param = HostNewHandle("", 0);
        FMHandle result = HostNewHandle("HOST", 4);
        FMExternCallStruct *record = records[0];
        FillRecord(record, kFMCallExternal, kFnNumpad, param, (intptr_t)result);
        record->instanceHandle = c.instance;
        Keypad keypad;
        HostResetCounts();
        KeypadRun run = Drive(record, &keypad);
        HostCounts counts = host_counts;
        std::string answer((const char *)*result, (size_t)HostSize(result));
        EXPECT_EQ("", answer) << "expected empty text, got " << quoted(answer);
        EXPECT_EQ(1, counts.setHandleSize)
            << "expected one result written, got " << CountsText(counts);
        EXPECT_FALSE(keypad.shown) << "a keypad showed from a module without its template";
        EXPECT_EQ(kKeypadNeverShown, run.ending) << KeypadEndingText(run.ending);
        HostFreeHandle(param);
        HostFreeHandle(result);
    }
}

// The display is read with a limit of 255 characters. A longer text put
// there from outside is read as its first 255, and no key writes past the
// working buffer: the caption, the position and the sign keys' buffers are
// intact afterwards.
TEST_F(Fault, OverlongDisplayText)
{
    ASSERT_EQ("Long display", Request(kFnSetCaption, "Long display").answer);
    const std::string ones(1000, '1');
    const struct {
        const char *what;
        std::vector<int> keys;
        std::string expected; // empty: checked only for length and characters
    } cases[] = {
        {"OK", {IDC_KEYOK}, std::string(255, '1')},
        {"backspace", {IDC_KEYBACK, IDC_KEYOK}, std::string(254, '1')},
        {"plus", {IDC_KEYPLUS, IDC_KEYOK}, "+" + std::string(254, '1')},
        {"minus twice", {IDC_KEYMINUS, IDC_KEYMINUS, IDC_KEYOK}, "-" + std::string(254, '1')},
        {"ESC", {IDC_KEYESC}, ""},
        // What a digit or "." does on a full text is the keypad's choice; it
        // must stay within the 255 characters and add nothing else.
        {"digit", {IDC_KEY7, IDC_KEYOK}, "?"},
        {"point", {IDC_KEYPOINT, IDC_KEYOK}, "?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Keypad keypad;
        keypad.inside = [&](HWND w) { SetDlgItemTextA(w, IDC_DISPLAY, ones.c_str()); };
        keypad.keys = c.keys;
        std::string answer = Request(kFnNumpad, "", &keypad).answer;
        if (c.expected != "?") {
            EXPECT_EQ(c.expected, answer)
                << "expected " << Quoted(c.expected) << ", got " << quoted(answer);
        } else {
            EXPECT_TRUE(answer.size() <= 255 && answer.size() >= 254 &&
                        answer.find_first_not_of(c.keys[0] == IDC_KEY7 ? "17" : "1.") ==
                            std::string::npos)
                << "expected at most 255 characters of the display and the key, got "
                << quoted(answer);
        }
    }
    const struct {
        std::vector<int> keys;
        const char *expected;
    } after[] = {
        {{IDC_KEYPLUS, IDC_KEY5, IDC_KEYOK}, "+5"},
        {{IDC_KEY5, IDC_KEYMINUS, IDC_KEYOK}, "-5"},
    };
    for (const auto &a : after) {
        Keypad keypad;
        keypad.keys = a.keys;
        std::string answer = Request(kFnNumpad, "", &keypad).answer;
        EXPECT_EQ(a.expected, answer) << "a sign key after the long texts: expected \""
                                      << a.expected << "\", got " << quoted(answer);
        EXPECT_EQ("Long display", keypad.title)
            << "title after the long texts: expected \"Long display\", got \"" << keypad.title
            << "\"";
        POINT p = Centred(keypad.place);
        EXPECT_TRUE(keypad.place.left == p.x && keypad.place.top == p.y)
            << "with no position set the keypad should be centred at (" << p.x << ", " << p.y
            << "), it stood at (" << keypad.place.left << ", " << keypad.place.top << ")";
    }
}

// Only an initialise request writes the record, and only an external call
// reaches a function: every other kind leaves everything as it was.
TEST_F(Fault, EveryRequestKind)
{
    FMExternCallStruct *record = records[0];
    for (int kind = 0; kind < 256; kind++) {
        SCOPED_TRACE("request kind " + std::to_string(kind));
        FMHandle param = HostNewHandle("Kinds", 5);
        FMHandle result = HostNewHandle("HOST", 4);
        // Kvan_SetCaption: a non-zero index, and a function that uses every
        // callback.
        FillRecord(record, (unsigned char)kind, kFnSetCaption, param, (intptr_t)result);
        record->hostVersion = (int16_t)(kind * 257 - 32768);
        std::string before = RecordBytes(record);
        HostResetCounts();
        Drive(record, NULL);
        HostCounts counts = host_counts;
        std::string after = RecordBytes(record);
        std::string answer((const char *)*result, (size_t)HostSize(result));

        if (kind == kFMCallInit) {
            EXPECT_EQ(4, (int)record->result)
                << "initialise answer: expected 4, got " << (int)record->result;
            record->result = (intptr_t)result;
            after = RecordBytes(record);
        }
        EXPECT_EQ("none", FirstDifference(before, after))
            << "the record must keep every byte but the initialise answer";
        std::string expected = kind == kFMCallExternal ? "Kinds" : "HOST";
        EXPECT_EQ(expected, answer)
            << "result handle: expected " << quoted(expected) << ", got " << quoted(answer);
        int calls = kind == kFMCallExternal ? 1 : 0;
        EXPECT_TRUE(counts.setHandleSize == calls && counts.lastMemoryError == calls &&
                    counts.getHandleSize == calls)
            << "callbacks: expected " << calls << " call(s) of each; got " << CountsText(counts);
        HostFreeHandle(param);
        HostFreeHandle(result);
    }
}

// Only the indexes of the four functions reach one, whatever bits an index
// has above them. Kvan_Numpad opens the keypad and has its own test below.
TEST_F(Fault, EveryFunctionIndex)
{
    std::vector<uint32_t> indexes;
    for (uint32_t i = 0; i <= 1000; i++)
        if (i != kFnNumpad)
            indexes.push_back(i);
    // Indexes that a narrower or signed reading would take for a function.
    const uint32_t wide[] = {0x100,      0x102,      0x103,      0x104,      0x10000,
                             0x10002,    0x10003,    0x10004,    0x7FFFFFFF, 0x80000000,
                             0x80000002, 0x80000003, 0x80000004, 0xFFFF0002, 0xFFFFFF02,
                             0xFFFFFFFC, 0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFF};
    indexes.insert(indexes.end(), wide, wide + sizeof wide / sizeof wide[0]);

    int failures = 0;
    for (uint32_t fn : indexes) {
        SCOPED_TRACE("function index " + std::to_string(fn));
        Seen seen = Request(fn, "Sweep");
        std::string expected = "HOST";
        HostCounts calls = {0, 0, 0, -1};
        if (fn == kFnVersion) {
            expected = KV_VERSION_TEXT;
            calls = {1, 0, 1, -1};
        } else if (fn == kFnPosition) {
            calls = {0, 1, 0, -1};
        } else if (fn == kFnSetCaption) {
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
            ADD_FAILURE() << "expected answer " << quoted(expected) << ", " << CountsText(calls)
                          << ", no dialog, record and parameter kept; got " << quoted(seen.answer)
                          << ", " << CountsText(seen.counts) << ", " << seen.dialogs
                          << " dialog(s), record change " << seen.record_change << ", parameter "
                          << (seen.parameter_kept ? "kept" : "written");
        }
    }
    EXPECT_EQ(0, failures) << "function indexes that misbehaved (the first 20 are listed)";
}

TEST_F(Fault, TheNumpadIndexOpensTheKeypad)
{
    Keypad keypad;
    Seen seen = Request(kFnNumpad, "Sweep", &keypad);
    EXPECT_TRUE(keypad.shown) << "Kvan_Numpad's index should open the keypad";
    EXPECT_EQ(1, seen.dialogs) << "dialogs created: expected 1, got " << seen.dialogs;
    EXPECT_EQ("", seen.answer) << "ESC: expected empty text, got " << quoted(seen.answer);
    EXPECT_EQ("none", seen.record_change);
}

// The host may call again while the keypad runs its own loop. The nested
// requests answer as usual, and the outer keypad still answers exactly the
// keys pressed on it, also when another keypad opened and closed meanwhile.
TEST_F(Fault, NestedRequestsWhileTheKeypadIsOpen)
{
    ASSERT_EQ("Outer", Request(kFnSetCaption, "Outer").answer);
    struct Nested {
        const char *what;
        uint32_t fn;
        const char *parameter;
        const char *expected;
    };
    const Nested nested[] = {
        {"Kvan_SetCaption", kFnSetCaption, "Nested", "Nested"},
        {"Kvan_Version", kFnVersion, "", KV_VERSION_TEXT},
        {"Kvan_SetCaption refused", kFnSetCaption, nullptr, "$$002$$"},
        {"Kvan_Numpad refused", kFnNumpad, nullptr, "$$002$$"},
        {"Kvan_Position", kFnPosition, "50|60", "HOST"},
    };
    Keypad inner;
    inner.keys = {IDC_KEY7, IDC_KEYPOINT, IDC_KEYOK};
    std::string inner_answer, title_after, display_after, display_before;
    std::vector<std::string> answers;

    Keypad outer;
    outer.inside = [&](HWND w) {
        Press(w, IDC_KEY4);
        Press(w, IDC_KEY2);
        display_before = Display(w);
        // A second keypad over the first, before the position is set, so
        // that it does not use it.
        inner_answer = Request(kFnNumpad, "", &inner).answer;
        for (const Nested &n : nested)
            answers.push_back(Request(n.fn, n.parameter ? n.parameter : Digits(300)).answer);
        RedrawWindow(w, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        title_after = Title(w);
        display_after = Display(w);
    };
    outer.keys = {IDC_KEYPOINT, IDC_KEY5, IDC_KEYMINUS, IDC_KEYOK};
    Seen seen = Request(kFnNumpad, "", &outer);

    ASSERT_TRUE(outer.shown) << "the outer keypad did not show";
    EXPECT_EQ("Outer", outer.title);
    EXPECT_TRUE(inner.shown) << "the nested keypad did not show";
    EXPECT_EQ("7.", inner_answer) << "nested Kvan_Numpad: expected \"7.\", got "
                                  << quoted(inner_answer);
    for (size_t i = 0; i < sizeof nested / sizeof nested[0] && i < answers.size(); i++)
        EXPECT_EQ(nested[i].expected, answers[i])
            << "nested " << nested[i].what << ": expected \"" << nested[i].expected << "\", got "
            << quoted(answers[i]);
    EXPECT_EQ("42", display_before);
    EXPECT_EQ("42", display_after)
        << "the outer display after the nested requests: expected \"42\", got \"" << display_after
        << "\"";
    EXPECT_EQ("Nested", title_after) << "the outer keypad's title after a nested caption and a "
                                        "paint: expected \"Nested\", got \""
                                     << title_after << "\"";
    EXPECT_EQ("-42.5", seen.answer)
        << "outer Kvan_Numpad: expected \"-42.5\", got " << quoted(seen.answer);
    EXPECT_EQ("none", seen.record_change);

    // The position set from inside is used by the next opening.
    Keypad next;
    Request(kFnNumpad, "", &next);
    EXPECT_TRUE(next.place.left == 50 && next.place.top == 60)
        << "the next keypad: expected at (50, 60) from the nested position, got ("
        << next.place.left << ", " << next.place.top << ")";
    EXPECT_EQ("Nested", next.title);
}

} // namespace
