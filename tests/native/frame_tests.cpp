// The entry point, the dispatcher and the window-free external functions,
// driven through FMExternCallProc with the host library's handles and records.
#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "load.h"
#include "plugin.h"
#include "pluginstate.h"
#include "position.h"
#include "projectversion.h"

namespace {

// Each test starts from a freshly initialised plug-in and ends with no handle held, so no test
// depends on what an earlier one stored. The position, the caption and the sign buffers are
// globals that would otherwise carry over from test to test.
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override { kv::PluginFresh(); }
    void TearDown() override
    {
        // FailedResizeLeavesTheResultButStoresTheCaption leaves this switch on when it ends, so
        // without this line the next test's answers could not be written.
        host_fail_resize = 0;
        // Several tests never free their handles themselves, and a failed ASSERT leaves a test
        // body early, so the sweep here is what releases them.
        HostFreeAll();
    }
};

// ---- texttonumber ------------------------------------------------------

TEST(TextToNumber, ConvertsTheLeadingDecimalNumberWithClamping)
{
    // The rows fix the rule: skip space, tab, newline, vertical tab, form feed and carriage
    // return, take at most one sign, then read digits up to the first other byte. No digits gives
    // 0, so "+-5" is 0, and a value past either end is held there, so "-2147483649" gives
    // INT32_MIN. Literals such as "\xA0" "5" are split because a hex escape would otherwise take
    // the 5 as one more of its digits.
    struct NumberCase {
        const char *text;
        int32_t value;
    } cases[] = {
        {"120", 120},
        {"", 0},
        {"abc", 0},
        {"12abc", 12},
        {"007", 7},
        {"-0", 0},
        {" -5", -5},
        {" +7", 7},
        {"\t\n\v\f\r 42", 42},
        {"12.7", 12},
        {"1 2", 1},
        {"+", 0},
        {"-", 0},
        {"+-5", 0},
        {"-+5", 0},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483647", -INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"4294967295", INT32_MAX},
        {"4294967296", INT32_MAX},  // 2^32: a 32-bit accumulator wraps to 0 here
        {"4294967416", INT32_MAX},  // 2^32 + 120
        {"-4294967297", INT32_MIN}, // -(2^32 + 1)
        {"21474836470", INT32_MAX},
        {"99999999999999999999", INT32_MAX},
        {"-99999999999999999999", INT32_MIN},
        {"00000000000000000000000000000012", 12},
        {"\x80 5", 0}, // bytes above 0x7F are no white space
        {"\xA0"
         "5",
         0},
        {"\x85"
         "5",
         0},
        {"\x1C"
         "5",
         0},
        {"\x08"
         "5",
         0},
        {"\x0E"
         "5",
         0},
        {"\xB2", 0}, // a superscript two in the ANSI code page is no digit
    };
    for (const NumberCase &c : cases) {
        EXPECT_EQ(c.value, texttonumber(c.text))
            << "texttonumber(\"" << kv::Printable(c.text) << "\")";
    }
}

// ---- positionit ----------------------------------------------------------

TEST_F(FrameTest, PositionTextSetsBothCoordinates)
{
    // The formatter's table aligner fails on this table.
    // clang-format off
    struct PositionCase {
        // A std::string with its length given, because some rows hold zero bytes. In "1\0 2|3" the
        // number 1 ends at the zero byte, yet the bar behind it is still found and y becomes 3, so
        // the parameter must not be treated as a C string.
        std::string text;
        // x is read from the start and y from behind the first bar. Without a bar y is 0, and a
        // second bar merely ends the second number, so "10|20|30" gives 10 and 20.
        int32_t x, y;
    } cases[] = {
        {"120|80", 120, 80},
        {"10|20|30", 10, 20},
        {"120", 120, 0},
        {"", 0, 0},
        {"|", 0, 0},
        {"120|", 120, 0},
        {"|80", 0, 80},
        {" -5| +7", -5, 7},
        {"12.7|3.9", 12, 3},
        {"\t\n\v\f\r9|\r\n-3", 9, -3},
        {"+-5|-+5", 0, 0},
        {"2147483647|-2147483648", INT32_MAX, INT32_MIN},
        {"2147483648|-2147483649", INT32_MAX, INT32_MIN},
        {"99999999999999999999|-99999999999999999999", INT32_MAX, INT32_MIN},
        {"abc|def", 0, 0},
        {"\x80 5|\x80 6", 0, 0},
        {std::string("1\0 2|3", 6), 1, 3},
        {std::string("4|5\0 6", 6), 4, 5},
        {std::string("\0|7", 3), 0, 7},
        {"200|-1", 200, -1},
        {"|" + std::string(250, ' ') + "-123", 0, -123},       // 255 bytes, read to the end
        {std::string(251, ' ') + "77|8", 77, 8},               // 255 bytes
        {std::string(254, '0') + "9", 9, 0},                   // 255 bytes, no bar
    };
    // clang-format on
    for (const PositionCase &c : cases) {
        SCOPED_TRACE("parameter \"" + kv::Printable(c.text) + "\" (" +
                     std::to_string(c.text.size()) + " bytes)");
        // Guards the table itself: from 256 bytes on a position is refused, so a longer row would
        // test another path than the one meant here.
        ASSERT_LE(c.text.size(), 255u);
        // Start values other than 0 show that both coordinates are really written: the empty
        // parameter must replace 77 and 88 by 0 and 0.
        xcoord = 77;
        ycoord = 88;
        HostResetCounts();
        std::string answer = kv::Request("Kvan_Position", c.text);
        EXPECT_EQ(c.x, xcoord) << "xcoord";
        EXPECT_EQ(c.y, ycoord) << "ycoord";
        EXPECT_EQ("HOST", answer) << "an accepted position must leave the result as it was";
        EXPECT_EQ(0, host_counts.setHandleSize) << "setHandleSize calls";
    }
}

// Only the bytes the host reports are the parameter, even when the block
// holds more.
TEST_F(FrameTest, PositionReadsOnlyTheReportedBytes)
{
    FMHandle p = kv::NewText("120|80");
    FMHandle r = kv::NewText("HOST");
    // The block still holds all six bytes, so reading on would be legal memory access and no
    // sanitizer would object. Only a ycoord of 80 instead of 0 would give it away.
    HostReportSize(p, ForcedSize(3));
    FMExternCallStruct record;
    // The record is built by hand because kv::Request takes only the parameter's bytes and offers
    // no way to report another size. For an external call the result field carries the result
    // handle, hence the cast.
    HostRecord(&record, kFMCallExternal, kFnPosition, p, (intptr_t)r);
    FMExternCallProc(&record);
    EXPECT_EQ(120, xcoord) << "xcoord from the first 3 bytes";
    EXPECT_EQ(0, ycoord) << "ycoord: the bar lies beyond the reported size";
}

// A refused position cancels any pending one and answers the marker; a
// size that is negative, or beyond the limit, must not lead to any read:
// the block behind the handle is empty, so a read would be caught.
TEST_F(FrameTest, PositionRefusesLongOrNegativeSizesWithoutReading)
{
    // clang-format off
    struct RefusedCase {
        // 256 is the first size past the limit of 255, and the negative sizes would slip through a
        // check that only compares against the upper limit. In the rows with fail set the marker
        // cannot be written, so the result stays "HOST", but the position must be cancelled all
        // the same.
        int32_t reported;
        int fail;
        const char *answer;
    } cases[] = {
        {256, 0, "$$001$$"}, {257, 0, "$$001$$"},  {INT32_MAX, 0, "$$001$$"},
        {-1, 0, "$$001$$"},  {-255, 0, "$$001$$"}, {INT32_MIN, 0, "$$001$$"},
        {256, 1, "HOST"},    {-1, 1, "HOST"},
    };
    // clang-format on
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE("reported size " + std::to_string(c.reported) +
                     (c.fail ? ", resize fails" : ""));
        FMHandle p = HostNewHandle("", 0);
        FMHandle r = kv::NewText("HOST");
        HostReportSize(p, ForcedSize(c.reported));
        // A valid pending position, so that its cancelling can be seen: both coordinates must go
        // to -1, the values the initialise request also sets.
        xcoord = 200;
        ycoord = 150;
        HostResetCounts();
        host_fail_resize = c.fail;
        FMExternCallStruct record;
        HostRecord(&record, kFMCallExternal, kFnPosition, p, (intptr_t)r);
        FMExternCallProc(&record);
        host_fail_resize = 0;
        EXPECT_EQ(-1, xcoord) << "xcoord after a refusal";
        EXPECT_EQ(-1, ycoord) << "ycoord after a refusal";
        EXPECT_EQ(c.answer, kv::Content(r)) << "result";
        // Holds for the failing rows too: the resize is asked for once, with the marker's 7 bytes,
        // and not tried again when it fails.
        EXPECT_EQ(1, host_counts.setHandleSize) << "setHandleSize calls";
        EXPECT_EQ(7, host_counts.last_set_size) << "size asked for the marker";
        HostFreeHandle(p);
        HostFreeHandle(r);
    }

    // The full 256 bytes of a real over-long parameter give the same.
    xcoord = 1;
    ycoord = 2;
    // Here the bytes really exist and no size is forced. Had they been accepted, the digits would
    // have clamped xcoord to INT32_MAX and set ycoord to 0, so -1 in both can only come from the
    // refusal.
    EXPECT_EQ("$$001$$", kv::Request("Kvan_Position", std::string(256, '5')));
    EXPECT_EQ(-1, xcoord) << "xcoord for 256 bytes";
    EXPECT_EQ(-1, ycoord) << "ycoord for 256 bytes";
}

// ---- setcaption and Version --------------------------------------------

// thecaption holds the parameter's bytes and zero bytes behind them.
void ExpectCaption(const std::string &bytes)
{
    // An ASSERT in a helper leaves only the helper, not the test that called it, so a caller goes
    // on to its next check after a failure here.
    ASSERT_LE(bytes.size(), 256u);
    // Compared as raw bytes, since a string comparison would stop at the first zero byte and miss
    // the "cd" of "ab\0cd".
    EXPECT_EQ(0, memcmp(thecaption, bytes.data(), bytes.size())) << "thecaption";
    for (size_t i = bytes.size(); i < sizeof thecaption; i++) {
        ASSERT_EQ(0, thecaption[i]) << "thecaption[" << i << "] behind the text";
    }
}

// Storing and echoing follow different rules. For the five bytes "ab\0cd" all five are stored,
// while the echo stops at the zero byte and asks for a result of 2 bytes.
TEST_F(FrameTest, CaptionIsStoredAndEchoedUpToItsFirstZeroByte)
{
    // 256 bytes is the longest caption accepted, one more than a position may have.
    struct CaptionCase {
        std::string parameter;
        std::string echo;
    } cases[] = {
        {"Amount", "Amount"},
        {"", ""},
        {std::string(256, 'C'), std::string(256, 'C')},
        {std::string(255, 'c'), std::string(255, 'c')},
        {std::string("ab\0cd", 5), "ab"},
        {std::string("\0tail", 5), ""},
        {"\xE9t\xE9 \xA3"
         "5",
         "\xE9t\xE9 \xA3"
         "5"},
    };
    for (const CaptionCase &c : cases) {
        SCOPED_TRACE("parameter \"" + kv::Printable(c.parameter) + "\" (" +
                     std::to_string(c.parameter.size()) + " bytes)");
        // Stands for an earlier, longer caption. The empty parameter passes ExpectCaption only if
        // the whole buffer is cleared, not just its first bytes.
        memset(thecaption, 'X', sizeof thecaption);
        HostResetCounts();
        std::string answer = kv::Request("Kvan_SetCaption", c.parameter);
        EXPECT_EQ(c.echo, answer) << "echo";
        EXPECT_EQ((int32_t)c.echo.size(), host_counts.last_set_size) << "size of the echo";
        ExpectCaption(c.parameter);
        EXPECT_EQ(c.echo, std::string(thecaption)) << "caption text";
    }
}

TEST_F(FrameTest, CaptionRefusalKeepsTheEarlierCaption)
{
    // An ASSERT, because the comparisons below prove nothing unless a caption was stored to be
    // kept.
    ASSERT_EQ("Before", kv::Request("Kvan_SetCaption", "Before"));
    const kv::PluginState before = kv::ReadPluginState();

    EXPECT_EQ("$$002$$", kv::Request("Kvan_SetCaption", std::string(257, 'L'))) << "257 bytes";
    // Even a refused request moves this pointer to its own record, and StateDifference would
    // report that as a change. With the pointer put back, any difference left is one the refusal
    // made elsewhere.
    gFMExternCallPtr = before.call_ptr;
    EXPECT_EQ("", kv::StateDifference(before, kv::ReadPluginState())) << "after 257 bytes";

    // 257 is the first size past the caption's limit. The others check that neither a huge nor a
    // negative size passes for a short one.
    struct Reported {
        int32_t size;
    } sizes[] = {{257}, {INT32_MAX}, {-1}, {INT32_MIN}};
    for (const Reported &s : sizes) {
        FMHandle p = HostNewHandle("", 0); // any read would touch an empty block
        FMHandle r = kv::NewText("HOST");
        HostReportSize(p, ForcedSize(s.size));
        FMExternCallStruct record;
        HostRecord(&record, kFMCallExternal, kFnSetCaption, p, (intptr_t)r);
        FMExternCallProc(&record);
        gFMExternCallPtr = before.call_ptr;
        EXPECT_EQ("$$002$$", kv::Content(r)) << "reported size " << s.size;
        EXPECT_EQ("", kv::StateDifference(before, kv::ReadPluginState()))
            << "reported size " << s.size;
        HostFreeHandle(p);
        HostFreeHandle(r);
    }
}

// The caption is stored before the echo, so a failed resize loses only
// the echo.
TEST_F(FrameTest, FailedResizeLeavesTheResultButStoresTheCaption)
{
    // Stays on for all three requests below, which cover an echo, a plain answer and a refusal
    // marker; TearDown turns it off.
    host_fail_resize = 1;
    EXPECT_EQ("HOST", kv::Request("Kvan_SetCaption", "Total due"))
        << "result after a failed resize";
    ExpectCaption("Total due");
    EXPECT_EQ("HOST", kv::Request("Kvan_Version", "")) << "Version after a failed resize";
    // 300 bytes is over the limit, so this is a refusal whose marker cannot be written either. The
    // result alone does not show it, which is why the caption is checked again afterwards.
    EXPECT_EQ("HOST", kv::Request("Kvan_SetCaption", std::string(300, 'x')))
        << "refusal after a failed resize";
    ExpectCaption("Total due");
}

TEST_F(FrameTest, VersionAnswersItsTextWithoutReadingTheParameter)
{
    FMHandle p = HostNewHandle("", 0);
    // With a negative size over an empty block, any use of the parameter would show, either as a
    // fault or in the getHandleSize count.
    HostReportSize(p, ForcedSize(-7));
    FMHandle r = kv::NewText("HOST-RESULT");
    FMExternCallStruct record;
    HostRecord(&record, kFMCallExternal, kFnVersion, p, (intptr_t)r);
    FMExternCallProc(&record);
    const std::string version = kv::VersionText();
    EXPECT_EQ(version, kv::Content(r)) << "Version's answer";
    EXPECT_EQ(0, host_counts.getHandleSize) << "getHandleSize calls: Version has no parameter";
    EXPECT_EQ((int32_t)version.size(), host_counts.last_set_size) << "size asked for the answer";
}

// ---- initialise and dispatch ---------------------------------------------

TEST_F(FrameTest, InitialiseResetsPositionAndSignsAndKeepsTheTexts)
{
    // Zero, both signs and both ends of the 16-bit range: the outcome must be the same whatever
    // version the host reports.
    const int16_t versions[] = {0, 1, -1, INT16_MAX, INT16_MIN};
    for (int16_t v : versions) {
        SCOPED_TRACE("hostVersion " + std::to_string(v));
        xcoord = 200;
        ycoord = 150;
        // A non-zero fill over the full length, since each buffer must come back as its sign
        // followed by zero bytes to the very end. Writing only the sign and one terminator would
        // leave 0xAA behind them.
        memset(myplus, 0xAA, sizeof myplus);
        memset(myminus, 0xAA, sizeof myminus);
        // The lengths count the terminator: 12 characters and a zero byte make 13.
        memcpy(thecaption, "kept caption", 13);
        memcpy(mystore, "kept store", 11);
        memcpy(thevalue, "kept value", 11);
        // Taken after the fills above and then edited field by field into the state that should
        // follow, so whatever is not edited below must stay as it was.
        kv::PluginState expected = kv::ReadPluginState();

        FMExternCallStruct record;
        // The parameter is not a real handle and the function index is made up, because the
        // initialise request must use neither. The result value must be replaced.
        HostRecord(&record, kFMCallInit, 0x12345678, (FMHandle)0x1000, (intptr_t)0x5555);
        record.hostVersion = v;
        FMExternCallStruct sent = record;
        HostResetCounts();
        FMExternCallProc(&record);

        sent.result = 4;
        EXPECT_EQ(0, memcmp(&sent, &record, sizeof record))
            << "the record: only result may change, to 4 (result is " << record.result << ")";
        EXPECT_EQ("", kv::SignBufferFault(myplus, sizeof myplus, '+')) << "myplus";
        EXPECT_EQ("", kv::SignBufferFault(myminus, sizeof myminus, '-')) << "myminus";
        expected.call_ptr = &record;
        expected.xcoord = -1;
        expected.ycoord = -1;
        // The sign buffers have just been judged on their own, so their present content is taken
        // over. Otherwise a fault there would be reported twice and, as StateDifference names only
        // the first difference, could hide another.
        memcpy(expected.myplus, myplus, sizeof myplus);
        memcpy(expected.myminus, myminus, sizeof myminus);
        EXPECT_EQ("", kv::StateDifference(expected, kv::ReadPluginState())) << "shared state";
        // Counts are not negative, so a sum of 0 means that none of the three callbacks was
        // called.
        EXPECT_EQ(0, host_counts.setHandleSize + host_counts.getHandleSize +
                         host_counts.lastMemoryError)
            << "callbacks called by the initialise request";
    }
}

TEST_F(FrameTest, OnlyFunctionTwoReachesDisplayWithItsHandles)
{
    FMHandle p = kv::NewText("ignored");
    FMHandle r = kv::NewText("HOST");
    FMExternCallStruct record;
    HostRecord(&record, kFMCallExternal, kFnNumpad, p, (intptr_t)r);
    FMExternCallProc(&record);
    EXPECT_EQ(1, kv::display_calls.count) << "Display calls for Kvan_Numpad";
    // The handles themselves are compared, not their content: Display must be given the host's own
    // result handle for its answer to reach the host.
    EXPECT_EQ(p, kv::display_calls.parameter) << "Display's parameter handle";
    EXPECT_EQ(r, kv::display_calls.result) << "Display's result handle";

    // "1|2" is a valid position, so Kvan_Position runs its accepting path here. The reset in each
    // pass is needed because the Kvan_Numpad call above has already been counted.
    for (const char *other : {"Kvan_Version", "Kvan_Position", "Kvan_SetCaption"}) {
        kv::DisplayReset();
        kv::Request(other, "1|2");
        EXPECT_EQ(0, kv::display_calls.count) << other;
    }
}

// Every index the host's list of functions (host/linked.cpp) names no
// function for, up to the most the host looks at, and some far past them.
std::vector<uint32_t> IndexesOfNoFunction()
{
    // Built from the host's list rather than written out, so the indexes tested follow that list
    // when a function is added to it.
    std::vector<uint32_t> ids;
    char name[kAnswerSize];
    for (int32_t i = 0; i < kMostFunctions; i++) {
        if (HostFunctionName(i, name, (int)sizeof name) == 0)
            ids.push_back((uint32_t)i);
    }
    // Some of these turn into a small index when cut short: 0x102 keeps 2 in its low 8 bits,
    // 0x10002 in its low 16 and 0x80000002 in its low 31. A dispatcher that narrowed the index
    // would open the keypad for them.
    for (uint32_t id : {0x100u, 0x102u, 0x10002u, 0x7FFFFFFFu, 0x80000000u, 0x80000002u,
                        0xFFFFFFFEu, 0xFFFFFFFFu})
        ids.push_back(id);
    return ids;
}

// (A function that the plug-in answers but host/linked.cpp does not name
// fails here, naming that file.)
TEST_F(FrameTest, UnknownFunctionIndexesDoNothing)
{
    memcpy(thecaption, "caption", 8);
    for (uint32_t id : IndexesOfNoFunction()) {
        SCOPED_TRACE("function " + std::to_string(id) + ", which " + kHostFunctionSource +
                     " names no function for: if the plug-in has one there, add its name to " +
                     kHostFunctionSource);
        // A well-formed position, so that an index wrongly led to the position function would
        // change both coordinates and be seen.
        FMHandle p = kv::NewText("120|80");
        FMHandle r = kv::NewText("HOST");
        FMExternCallStruct record;
        HostRecord(&record, kFMCallExternal, id, p, (intptr_t)r);
        FMExternCallStruct sent = record;
        kv::PluginState expected = kv::ReadPluginState();
        // The one change expected: the record pointer moves before the index is found to be
        // unknown or not, so it moves for these calls too.
        expected.call_ptr = &record;
        HostResetCounts();
        kv::DisplayReset();
        FMExternCallProc(&record);
        EXPECT_EQ("", kv::StateDifference(expected, kv::ReadPluginState())) << "function " << id;
        EXPECT_EQ(0, memcmp(&sent, &record, sizeof record)) << "record, function " << id;
        EXPECT_EQ("HOST", kv::Content(r)) << "result, function " << id;
        EXPECT_EQ(0, kv::display_calls.count) << "Display calls, function " << id;
        EXPECT_EQ(0, host_counts.setHandleSize + host_counts.getHandleSize +
                         host_counts.lastMemoryError)
            << "callbacks, function " << id;
        HostFreeHandle(p);
        HostFreeHandle(r);
    }
}

// Every kind but initialise and external call only moves gFMExternCallPtr.
TEST_F(FrameTest, OtherRequestKindsChangeNothingButTheRecordPointer)
{
    // SetUp has already sent the initialise request, so a kind wrongly treated as initialise would
    // leave no trace on fresh state. These values differ from what it sets: it would turn 3 and 4
    // into -1 and rebuild myplus.
    memcpy(thecaption, "caption", 8);
    memcpy(mystore, "store", 6);
    xcoord = 3;
    ycoord = 4;
    memset(myplus, 0x33, sizeof myplus);
    // One pair serves every pass, since no call may touch either handle. The single check of the
    // result after the loops therefore covers them all.
    FMHandle p = kv::NewText("120|80");
    FMHandle r = kv::NewText("HOST");
    // The counter is wider than the record's kind field: an 8-bit one would wrap from 255 to 0 and
    // the loop would never end.
    for (unsigned kind = 0; kind <= 255; kind++) {
        if (kind == kFMCallInit || kind == kFMCallExternal)
            continue;
        // Every index the functions take, the gap among them and the one
        // after them.
        for (uint32_t id = 0; id <= (uint32_t)HostFunctionSlots(); id++) {
            FMExternCallStruct record;
            HostRecord(&record, (unsigned char)kind, id, p, (intptr_t)r);
            FMExternCallStruct sent = record;
            kv::PluginState expected = kv::ReadPluginState();
            expected.call_ptr = &record;
            HostResetCounts();
            kv::DisplayReset();
            FMExternCallProc(&record);
            std::string d = kv::StateDifference(expected, kv::ReadPluginState());
            // ASSERT stops at the first wrong kind. With EXPECT one mistake could repeat its
            // message for hundreds of combinations of kind and index.
            ASSERT_EQ("", d) << "kind " << kind << ", function " << id;
            ASSERT_EQ(0, memcmp(&sent, &record, sizeof record))
                << "record, kind " << kind << ", function " << id;
            ASSERT_EQ(0, kv::display_calls.count) << "Display calls, kind " << kind;
            ASSERT_EQ(0, host_counts.setHandleSize + host_counts.getHandleSize +
                             host_counts.lastMemoryError)
                << "callbacks, kind " << kind << ", function " << id;
        }
    }
    EXPECT_EQ("HOST", kv::Content(r)) << "result handle";
}

} // namespace
