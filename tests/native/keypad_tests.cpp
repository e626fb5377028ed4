// The keypad's window-free decisions: what each key does to the working
// text and how a command id is routed. Where the keypad opens is
// placement_tests'.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "keyids.h"
#include "keypad.h"
#include "plugin.h"
#include "pluginstate.h"
#include "resource.h"

namespace {

// mystore before each case, so that a key which must leave it alone is seen
// to do so.
const char kStoreMark[] = "STORE-UNTOUCHED";

// The working text, the stored text and the sign buffers are globals of the plug-in, so
// PluginFresh runs before each test to keep one test's text out of the next.
class KeypadTest : public ::testing::Test {
protected:
    void SetUp() override { kv::PluginFresh(); }
    void TearDown() override { HostFreeAll(); }

    // Sets the working text as the dialog would after reading the display:
    // the text, a NUL, and whatever an earlier read left behind it.
    static void SetValue(const std::string &text)
    {
        // Bytes other than zero after the text make a key that relies on a zeroed buffer, or
        // forgets to write its terminator, give a wrong text.
        memset(thevalue, 0x5A, sizeof thevalue);
        memcpy(thevalue, text.data(), text.size());
        // The text may have at most 255 characters, since the terminator needs the last of
        // thevalue's 256 bytes.
        thevalue[text.size()] = '\0';
    }

    static void MarkStore()
    {
        memset(mystore, 0, sizeof mystore);
        // The size of the array includes its NUL, so the mark is a complete string.
        memcpy(mystore, kStoreMark, sizeof kStoreMark);
    }
};

// What a key may do to mystore: leave it alone, copy the working text into it (OK), or clear all
// of it (ESC).
enum StoreAfter { kStoreKept, kStoreText, kStoreZeroed };

// One key pressed on one working text. The text to show and thevalue are held apart because a key
// can change one without the other.
struct EditCase {
    const char *before;
    unsigned short key;
    // An empty string is not the same as nullptr: it asks for the display to be emptied, as OK and
    // ESC do.
    const char *shown; // nullptr: the display stays as it is
    const char *value; // thevalue's text afterwards
    bool ends;
    StoreAfter store;
    const char *stored; // mystore's text for kStoreText
};

// Digits, the point and back change thevalue and show the result. A sign key on a text without a
// sign only shows the signed text: plus on 12 shows +12 and leaves thevalue at 12. On the opposite
// sign it also changes thevalue: -12 becomes +12 in both. A sign already there, or a second point,
// shows nothing. OK and ESC end the dialog with an empty display and leave thevalue as it was.
const EditCase kEdits[] = {
    {"", IDC_KEY7, "7", "7", false, kStoreKept, nullptr},
    {"0", IDC_KEY0, "00", "00", false, kStoreKept, nullptr},
    {"-", IDC_KEY5, "-5", "-5", false, kStoreKept, nullptr},
    {".", IDC_KEY3, ".3", ".3", false, kStoreKept, nullptr},
    {"12", IDC_KEY9, "129", "129", false, kStoreKept, nullptr},
    {"", IDC_KEYPOINT, ".", ".", false, kStoreKept, nullptr},
    {"12", IDC_KEYPOINT, "12.", "12.", false, kStoreKept, nullptr},
    {"1.5", IDC_KEYPOINT, nullptr, "1.5", false, kStoreKept, nullptr},
    {"12.", IDC_KEYPOINT, nullptr, "12.", false, kStoreKept, nullptr},
    {"+", IDC_KEYPOINT, "+.", "+.", false, kStoreKept, nullptr},
    {".", IDC_KEYPOINT, nullptr, ".", false, kStoreKept, nullptr},
    {"-.5", IDC_KEYPOINT, nullptr, "-.5", false, kStoreKept, nullptr},
    {"12.", IDC_KEYBACK, "12", "12", false, kStoreKept, nullptr},
    {"-", IDC_KEYBACK, "", "", false, kStoreKept, nullptr},
    {"", IDC_KEYBACK, "", "", false, kStoreKept, nullptr},
    {"", IDC_KEYPLUS, "+", "", false, kStoreKept, nullptr},
    {"12", IDC_KEYPLUS, "+12", "12", false, kStoreKept, nullptr},
    {"-12", IDC_KEYPLUS, "+12", "+12", false, kStoreKept, nullptr},
    {"+12", IDC_KEYPLUS, nullptr, "+12", false, kStoreKept, nullptr},
    {"+", IDC_KEYPLUS, nullptr, "+", false, kStoreKept, nullptr},
    {".", IDC_KEYPLUS, "+.", ".", false, kStoreKept, nullptr},
    {"-", IDC_KEYPLUS, "+", "+", false, kStoreKept, nullptr},
    {"", IDC_KEYMINUS, "-", "", false, kStoreKept, nullptr},
    {"12", IDC_KEYMINUS, "-12", "12", false, kStoreKept, nullptr},
    {"+12", IDC_KEYMINUS, "-12", "-12", false, kStoreKept, nullptr},
    {"-12", IDC_KEYMINUS, nullptr, "-12", false, kStoreKept, nullptr},
    {"0.5", IDC_KEYMINUS, "-0.5", "0.5", false, kStoreKept, nullptr},
    {"+", IDC_KEYMINUS, "-", "-", false, kStoreKept, nullptr},
    {"-", IDC_KEYOK, "", "-", true, kStoreText, "-"},
    {"", IDC_KEYOK, "", "", true, kStoreText, ""},
    {"12.", IDC_KEYOK, "", "12.", true, kStoreText, "12."},
    {"-0.25", IDC_KEYOK, "", "-0.25", true, kStoreText, "-0.25"},
    {"123", IDC_KEYESC, "", "123", true, kStoreZeroed, nullptr},
    {"", IDC_KEYESC, "", "", true, kStoreZeroed, nullptr},
};

TEST_F(KeypadTest, EachKeyEditsTheWorkingTextByItsRule)
{
    for (const EditCase &c : kEdits) {
        SCOPED_TRACE(std::string("before \"") + c.before + "\", key " + std::to_string(c.key));
        SetValue(c.before);
        MarkStore();
        char shown[kKeyShownSize];
        // With no zero byte in the buffer beforehand, the search for a terminator finds only one
        // that applykey wrote.
        memset(shown, 0x5A, sizeof shown);

        int r = applykey(c.key, shown);

        if (c.shown) {
            // An ASSERT, because the buffer holds no text to compare unless the flag is set.
            ASSERT_TRUE(r & kKeyShows)
                << "expected the display to show \"" << c.shown << "\", got no text to show";
            ASSERT_NE(memchr(shown, '\0', sizeof shown), nullptr)
                << "text to show has no terminator";
            EXPECT_STREQ(c.shown, shown) << "shown text";
        } else {
            // The buffer may hold no terminator here, so strnlen limits how far the failure
            // message reads.
            EXPECT_FALSE(r & kKeyShows) << "expected no text to show, got \""
                                        << std::string(shown, strnlen(shown, sizeof shown)) << "\"";
        }
        EXPECT_EQ(c.ends, (r & kKeyEnds) != 0) << "dialog ends";
        EXPECT_STREQ(c.value, thevalue) << "thevalue afterwards";

        switch (c.store) {
        case kStoreKept:
            EXPECT_STREQ(kStoreMark, mystore) << "mystore must be left alone";
            break;
        case kStoreText:
            EXPECT_STREQ(c.stored, mystore) << "committed text in mystore";
            break;
        case kStoreZeroed:
            // Looks at the whole buffer and not just its first byte, because the rest of the mark
            // would otherwise remain behind an empty string.
            for (size_t i = 0; i < sizeof mystore; i++) {
                ASSERT_EQ(0, mystore[i]) << "mystore[" << i << "] after ESC";
            }
            break;
        }
        // An empty answer means no fault was found. Both sign buffers are checked after whichever
        // key was pressed, since damage to one would show only at a later press of its sign key.
        EXPECT_EQ("", kv::SignBufferFault(myplus, sizeof myplus, '+')) << "myplus afterwards";
        EXPECT_EQ("", kv::SignBufferFault(myminus, sizeof myminus, '-')) << "myminus afterwards";
    }
}

// A sign key builds its text behind the sign in its own buffer; whatever
// length the text had, the buffer must come back as the lone sign.
TEST_F(KeypadTest, SignBuffersComeBackAsTheLoneSignAfterLongTexts)
{
    // From an empty text to the longest one, 255 characters, with which the shown text takes 256
    // characters and a NUL.
    const size_t lengths[] = {0, 1, 2, 100, 254, 255};
    for (size_t n : lengths) {
        for (unsigned short key : {IDC_KEYPLUS, IDC_KEYMINUS}) {
            SCOPED_TRACE("length " + std::to_string(n) + ", key " + std::to_string(key));
            // Digits only, so the key takes the path that puts its sign in front and not the one
            // that replaces a sign.
            std::string text(n, '8');
            SetValue(text);
            char shown[kKeyShownSize];
            int r = applykey(key, shown);
            char sign = key == IDC_KEYPLUS ? '+' : '-';
            ASSERT_TRUE(r & kKeyShows) << "expected a signed text to show";
            // Compares the whole text, so a character lost at either end shows, not just a wrong
            // length.
            EXPECT_EQ(std::string(1, sign) + text, std::string(shown))
                << "shown text (" << strlen(shown) << " characters)";
            EXPECT_EQ("", kv::SignBufferFault(myplus, sizeof myplus, '+')) << "myplus";
            EXPECT_EQ("", kv::SignBufferFault(myminus, sizeof myminus, '-')) << "myminus";
        }
    }
}

// The working text is full at 255 characters: thevalue's last byte is its
// terminator and nothing may be written past it.
TEST_F(KeypadTest, FullWorkingTextStaysInsideItsBuffer)
{
    const std::string full(255, '4');
    // What a full text allows: digits have no effect, back leaves 254 characters, and a sign key
    // shows 256 while thevalue stays at 255, so the sign never has to fit into the working text.
    struct LimitCase {
        unsigned short key;
        bool shows;
        std::string shown;
        std::string value;
    } cases[] = {
        {IDC_KEY1, true, full, full}, // a digit on a full text keeps it and shows it
        {IDC_KEY0, true, full, full},
        {IDC_KEYPOINT, false, "", full},
        {IDC_KEYBACK, true, full.substr(0, 254), full.substr(0, 254)},
        {IDC_KEYPLUS, true, "+" + full, full},
        {IDC_KEYMINUS, true, "-" + full, full},
        {IDC_KEYOK, true, "", full},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        SetValue(full);
        char shown[kKeyShownSize];
        memset(shown, 0x5A, sizeof shown);
        int r = applykey(c.key, shown);
        ASSERT_EQ(c.shows, (r & kKeyShows) != 0) << "whether a text is shown";
        // Without kKeyShows the buffer has not been given a text, so it is not read.
        if (c.shows) {
            ASSERT_NE(memchr(shown, '\0', sizeof shown), nullptr) << "shown text unterminated";
            EXPECT_EQ(c.shown.size(), strlen(shown)) << "length of the shown text";
            EXPECT_EQ(c.shown, std::string(shown)) << "shown text";
        }
        // Checked apart from the text below, because a key that wrote one character too many would
        // overwrite exactly this byte.
        EXPECT_EQ('\0', thevalue[255]) << "thevalue's last byte";
        // The length is limited by strnlen, so a lost terminator gives a failed comparison and not
        // a read past the buffer.
        EXPECT_EQ(c.value, std::string(thevalue, strnlen(thevalue, sizeof thevalue)))
            << "thevalue afterwards";
    }
}

// The 256 characters a sign key shows are read back cut to 255, and OK then
// commits those.
TEST_F(KeypadTest, SignedFullTextIsCommittedAsItsFirst255Characters)
{
    const std::string full(255, '6');
    SetValue(full);
    char shown[kKeyShownSize];
    ASSERT_TRUE(applykey(IDC_KEYMINUS, shown) & kKeyShows);
    std::string display(shown);
    // The sign and 255 digits make 256 characters, one more than thevalue can take back.
    ASSERT_EQ(256u, display.size()) << "expected 256 characters shown";

    // Plays the dialog's part of reading the display back. The cut drops the last digit, leaving
    // the minus sign and 254 sixes.
    SetValue(display.substr(0, 255));
    MarkStore();
    int r = applykey(IDC_KEYOK, shown);
    EXPECT_TRUE(r & kKeyEnds) << "OK must end the dialog";
    EXPECT_EQ("-" + full.substr(0, 254), std::string(mystore)) << "committed text";
}

// Only the sixteen keys do anything: every other 16-bit id leaves all state
// as it was, shows nothing and does not end the dialog.
TEST_F(KeypadTest, IdsThatNoKeyCarriesChangeNothing)
{
    // Has a sign, a point and digits, so an id wrongly taken for plus, back or a digit would
    // change something.
    SetValue("-12.5");
    MarkStore();
    // Seven letters and the NUL.
    memcpy(thecaption, "caption", 8);
    xcoord = 40;
    ycoord = 50;
    // Taken after the last change to the setup; anything set later would be reported as a
    // difference for each id.
    const kv::PluginState before = kv::ReadPluginState();
    int faults = 0;
    // The counter is wider than 16 bits, as an unsigned short could never exceed 0xFFFF and the
    // loop would not end. Five faults are enough to show a pattern without flooding the output.
    for (unsigned id = 0; id <= 0xFFFF && faults < 5; id++) {
        if (kv::IsKeyId(id))
            continue;
        char shown[kKeyShownSize];
        int r = applykey((unsigned short)id, shown);
        std::string d = kv::StateDifference(before, kv::ReadPluginState());
        // A result of 0 means that neither kKeyShows nor kKeyEnds is set.
        if (r != 0 || !d.empty()) {
            faults++;
            ADD_FAILURE() << "id " << id << ": expected result 0 and no change, got result " << r
                          << (d.empty() ? "" : ", ") << d;
            // Brings back exactly the state captured in before; otherwise one faulty id would make
            // the ones after it fail too. This setup has to match the one above the loop.
            kv::PluginFresh();
            SetValue("-12.5");
            MarkStore();
            memcpy(thecaption, "caption", 8);
            xcoord = 40;
            ycoord = 50;
        }
    }
}

TEST_F(KeypadTest, EveryIdIsRoutedAsItsKeyRequires)
{
    // Shared by the digits, the point and back.
    const int digit = kRouteKey | kRouteReads | kRouteRefocus;
    // Shared by plus, minus and OK: they read the display as the digits do, but carry
    // kRouteAnswers where those carry kRouteRefocus. ESC has kRouteKey alone, as it discards the
    // text and need not read it.
    const int sign = kRouteKey | kRouteReads | kRouteAnswers;
    // clang-format off
    struct Route {
        unsigned short id;
        int flags;
    } routes[] = {
        {IDC_KEY0, digit},
        {IDC_KEY1, digit},
        {IDC_KEY2, digit},
        {IDC_KEY3, digit},
        {IDC_KEY4, digit},
        {IDC_KEY5, digit},
        {IDC_KEY6, digit},
        {IDC_KEY7, digit},
        {IDC_KEY8, digit},
        {IDC_KEY9, digit},
        {IDC_KEYPOINT, digit},
        {IDC_KEYBACK, digit},
        {IDC_KEYPLUS, sign},
        {IDC_KEYMINUS, sign},
        {IDC_KEYOK, sign},
        {IDC_KEYESC, kRouteKey},
    };
    // clang-format on
    for (const Route &r : routes) {
        // Compares the full set of flags, so one too many fails as well as one missing.
        EXPECT_EQ(r.flags, keyroute(r.id)) << "route flags of id " << r.id;
    }
    int faults = 0;
    for (unsigned id = 0; id <= 0xFFFF && faults < 5; id++) {
        if (kv::IsKeyId(id))
            continue;
        // Ids without a key must give 0, without even kRouteKey.
        int flags = keyroute((unsigned short)id);
        if (flags != 0) {
            faults++;
            ADD_FAILURE() << "id " << id << " carries no key: expected route 0, got " << flags;
        }
    }
}

} // namespace
