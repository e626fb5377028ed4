// The keypad's window-free decisions: what each key does to the working
// text and how a command id is routed. Where the keypad opens is
// placement_tests'.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "keyedits.h"
#include "keypad.h"
#include "keys.h"
#include "plugin.h"
#include "pluginstate.h"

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

// The working text as the dialog would set it after reading the display,
// cut to 255 characters.
std::string ReadBack(const std::string &display)
{
    return display.substr(0, 255);
}

TEST_F(KeypadTest, EachKeyEditsTheWorkingTextByItsRule)
{
    for (const kv::KeyEdit &c : kv::kKeyEdits) {
        SCOPED_TRACE(std::string("before \"") + c.before + "\", key '" + c.key + "'");
        int id = KeypadKeyId(c.key);
        ASSERT_NE(0, id) << "keys.h has no key '" << c.key << "'";
        SetValue(c.before);
        MarkStore();
        char shown[kKeyShownSize];
        memset(shown, 0x5A, sizeof shown);

        int r = applykey((unsigned short)id, shown);

        if (c.shown) {
            ASSERT_TRUE(r & kKeyShows)
                << "expected the display to show \"" << c.shown << "\", got no text to show";
            ASSERT_NE(memchr(shown, '\0', sizeof shown), nullptr)
                << "text to show has no terminator";
            EXPECT_STREQ(c.shown, shown) << "shown text";
        } else {
            EXPECT_FALSE(r & kKeyShows) << "expected no text to show, got \""
                                        << std::string(shown, strnlen(shown, sizeof shown)) << "\"";
        }
        EXPECT_EQ(kv::KeyEnds(c.key), (r & kKeyEnds) != 0) << "dialog ends";
        EXPECT_STREQ(c.working, thevalue) << "thevalue afterwards";

        if (c.key == 'K') {
            EXPECT_STREQ(c.answer, mystore) << "committed text in mystore";
        } else if (c.key == 'E') {
            for (size_t i = 0; i < sizeof mystore; i++) {
                ASSERT_EQ(0, mystore[i]) << "mystore[" << i << "] after ESC";
            }
        } else {
            EXPECT_STREQ(kStoreMark, mystore) << "mystore must be left alone";
        }
        EXPECT_EQ("", kv::SignBufferFault(myplus, sizeof myplus, '+')) << "myplus afterwards";
        EXPECT_EQ("", kv::SignBufferFault(myminus, sizeof myminus, '-')) << "myminus afterwards";

        // A key that goes on, then OK on the display it left.
        if (kv::KeyEnds(c.key))
            continue;
        SetValue(ReadBack(c.shown ? c.shown : c.before));
        MarkStore();
        r = applykey((unsigned short)kKeyOk, shown);
        EXPECT_TRUE(r & kKeyEnds) << "OK after the key must end the dialog";
        EXPECT_STREQ(c.answer, mystore) << "committed text after OK";
    }
}

// The host's model of the editing (keys.h), which the demo and the fuzz
// target of the keys check the plug-in by, agrees with each row.
TEST_F(KeypadTest, TheHostsModelAgreesWithEachEditRow)
{
    for (const kv::KeyEdit &c : kv::kKeyEdits) {
        SCOPED_TRACE(std::string("before \"") + c.before + "\", key '" + c.key + "'");
        std::string keys = std::string(c.before) + c.key;
        KeypadEntry model;
        KeypadEntryOpen(&model);
        for (char key : keys)
            KeypadEntryPress(&model, KeypadKeyId(key));
        EXPECT_EQ(c.shown ? c.shown : c.before, std::string(model.display))
            << "the model's display";
        if (!kv::KeyEnds(c.key))
            KeypadEntryPress(&model, kKeyOk);
        EXPECT_TRUE(model.ended) << "the model's keypad did not end";
        EXPECT_EQ(c.answer, std::string(model.answer)) << "the model's answer";
    }
}

// A sign key builds its text behind the sign in its own buffer; whatever
// length the text had, the buffer must come back as the lone sign.
TEST_F(KeypadTest, SignBuffersComeBackAsTheLoneSignAfterLongTexts)
{
    const size_t lengths[] = {0, 1, 2, 100, 254, 255};
    for (size_t n : lengths) {
        for (unsigned short key : {kKeyPlus, kKeyMinus}) {
            SCOPED_TRACE("length " + std::to_string(n) + ", key " + std::to_string(key));
            std::string text(n, '8');
            SetValue(text);
            char shown[kKeyShownSize];
            int r = applykey(key, shown);
            char sign = key == kKeyPlus ? '+' : '-';
            ASSERT_TRUE(r & kKeyShows) << "expected a signed text to show";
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
    struct LimitCase {
        unsigned short key;
        bool shows;
        std::string shown;
        std::string value;
    } cases[] = {
        {kKey1, true, full, full}, // a digit on a full text keeps it and shows it
        {kKey0, true, full, full},
        {kKeyPoint, false, "", full},
        {kKeyBack, true, full.substr(0, 254), full.substr(0, 254)},
        {kKeyPlus, true, "+" + full, full},
        {kKeyMinus, true, "-" + full, full},
        {kKeyOk, true, "", full},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE("key " + std::to_string(c.key));
        SetValue(full);
        char shown[kKeyShownSize];
        memset(shown, 0x5A, sizeof shown);
        int r = applykey(c.key, shown);
        ASSERT_EQ(c.shows, (r & kKeyShows) != 0) << "whether a text is shown";
        if (c.shows) {
            ASSERT_NE(memchr(shown, '\0', sizeof shown), nullptr) << "shown text unterminated";
            EXPECT_EQ(c.shown.size(), strlen(shown)) << "length of the shown text";
            EXPECT_EQ(c.shown, std::string(shown)) << "shown text";
        }
        EXPECT_EQ('\0', thevalue[255]) << "thevalue's last byte";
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
    ASSERT_TRUE(applykey(kKeyMinus, shown) & kKeyShows);
    std::string display(shown);
    ASSERT_EQ(256u, display.size()) << "expected 256 characters shown";

    SetValue(display.substr(0, 255));
    MarkStore();
    int r = applykey(kKeyOk, shown);
    EXPECT_TRUE(r & kKeyEnds) << "OK must end the dialog";
    EXPECT_EQ("-" + full.substr(0, 254), std::string(mystore)) << "committed text";
}

// Only the sixteen keys do anything: every other 16-bit id leaves all state
// as it was, shows nothing and does not end the dialog.
TEST_F(KeypadTest, IdsThatNoKeyCarriesChangeNothing)
{
    SetValue("-12.5");
    MarkStore();
    memcpy(thecaption, "caption", 8);
    xcoord = 40;
    ycoord = 50;
    const kv::PluginState before = kv::ReadPluginState();
    int faults = 0;
    for (unsigned id = 0; id <= 0xFFFF && faults < 5; id++) {
        if (KeypadKeyCharacter((int)id) != 0)
            continue;
        char shown[kKeyShownSize];
        int r = applykey((unsigned short)id, shown);
        std::string d = kv::StateDifference(before, kv::ReadPluginState());
        if (r != 0 || !d.empty()) {
            faults++;
            ADD_FAILURE() << "id " << id << ": expected result 0 and no change, got result " << r
                          << (d.empty() ? "" : ", ") << d;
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
    const int digit = kRouteKey | kRouteReads | kRouteRefocus;
    const int sign = kRouteKey | kRouteReads | kRouteAnswers;
    // clang-format off
    struct Route {
        unsigned short id;
        int flags;
    } routes[] = {
        {kKey0, digit},
        {kKey1, digit},
        {kKey2, digit},
        {kKey3, digit},
        {kKey4, digit},
        {kKey5, digit},
        {kKey6, digit},
        {kKey7, digit},
        {kKey8, digit},
        {kKey9, digit},
        {kKeyPoint, digit},
        {kKeyBack, digit},
        {kKeyPlus, sign},
        {kKeyMinus, sign},
        {kKeyOk, sign},
        {kKeyEsc, kRouteKey},
    };
    // clang-format on
    for (const Route &r : routes) {
        EXPECT_EQ(r.flags, keyroute(r.id)) << "route flags of id " << r.id;
    }
    int faults = 0;
    for (unsigned id = 0; id <= 0xFFFF && faults < 5; id++) {
        if (KeypadKeyCharacter((int)id) != 0)
            continue;
        int flags = keyroute((unsigned short)id);
        if (flags != 0) {
            faults++;
            ADD_FAILURE() << "id " << id << " carries no key: expected route 0, got " << flags;
        }
    }
}

} // namespace
