// Key sequences through applykey, with the dialog's part played here: the
// display is a string, read into thevalue before each key as the control
// would give it (at most 255 characters and a NUL), and replaced by the
// text that the key shows. The host's model of the keypad's editing says
// what each key must show and answer; the entry's invariants and the
// plug-in's own buffers are checked after every key.
#include "fuzzcheck.h"
#include "keypad.h"
#include "keys.h"
#include "plugin.h"

#include <vector>

// thevalue after a key, which the display need not show: a sign put in
// front of a working text that has none stands in the display only, and a
// key that shows nothing or ends the keypad leaves thevalue as it read it.
static std::string ValueAfter(unsigned short id, const std::string &t,
                              const KeypadKeyEffect &effect)
{
    bool sign_in_front =
        (id == kKeyPlus || id == kKeyMinus) && (t.empty() || (t[0] != '+' && t[0] != '-'));
    return effect.shows && !effect.ends && !sign_in_front ? effect.shown : t;
}

static bool AllZero(const char *p, size_t n)
{
    return kv::FirstNonZero(p, n) == n;
}

// The ids pressed so far in this input, for failure messages only.
static std::vector<unsigned short> pressed;

static std::string History()
{
    std::string s;
    size_t from = pressed.size() > 40 ? pressed.size() - 40 : 0;
    if (from > 0)
        s = "... ";
    for (size_t i = from; i < pressed.size(); i++)
        s += std::to_string(pressed[i]) + " ";
    return s;
}

FUZZ_NO_COVERAGE static void CheckEntry(const std::string &display)
{
    const char *text = display.data();
    size_t length = display.size();
    FUZZ_CHECK(length <= 256, "display of %zu characters after keys %s", length, History().c_str());
    size_t signs = 0, points = 0;
    for (size_t i = 0; i < length; i++) {
        char c = text[i];
        FUZZ_CHECK((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-',
                   "display \"%s\" holds byte 0x%02X after keys %s", kv::Printable(display).c_str(),
                   (unsigned char)c, History().c_str());
        if (c == '+' || c == '-') {
            signs++;
            FUZZ_CHECK(i == 0, "sign at %zu in \"%s\" after keys %s", i,
                       kv::Printable(display).c_str(), History().c_str());
        }
        if (c == '.')
            points++;
    }
    FUZZ_CHECK(signs <= 1 && points <= 1, "\"%s\": %zu signs, %zu points after keys %s",
               kv::Printable(display).c_str(), signs, points, History().c_str());
    FUZZ_CHECK(thevalue[255] == '\0', "thevalue[255] is 0x%02X after keys %s",
               (unsigned char)thevalue[255], History().c_str());
    std::string f = kv::SignBufferFault(myplus, sizeof myplus, '+');
    FUZZ_CHECK(f.empty(), "myplus after keys %s: %s", History().c_str(), f.c_str());
    f = kv::SignBufferFault(myminus, sizeof myminus, '-');
    FUZZ_CHECK(f.empty(), "myminus after keys %s: %s", History().c_str(), f.c_str());
}

// The opening of the keypad: empty display, mystore and thevalue zeroed.
static void OpenKeypad(std::string *display)
{
    memset(mystore, 0, sizeof mystore);
    memset(thevalue, 0, sizeof thevalue);
    display->clear();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kv::PluginFresh();
    kv::FuzzInput in = {data, size, 0};
    std::string display;
    pressed.clear();
    OpenKeypad(&display);
    while (in.Left() > 0) {
        uint8_t b = in.Byte();
        unsigned short id;
        if (b < 0xE0 || in.Left() < 2) {
            id = (unsigned short)kKeypadKeys[b % kKeypadKeyCount].id;
        } else {
            id = (unsigned short)(in.Byte() | in.Byte() << 8);
        }
        pressed.push_back(id);

        int route = keyroute(id);
        char shown[kKeyShownSize];
        memset(shown, 0x5A, sizeof shown);
        if (!(route & kRouteKey)) {
            // The dialog passes such ids over; applykey must too.
            kv::PluginState before = kv::ReadPluginState();
            int r = applykey(id, shown);
            std::string d = kv::StateDifference(before, kv::ReadPluginState());
            FUZZ_CHECK(r == 0 && d.empty(),
                       "id %u carries no key: expected result 0 and no "
                       "change, got %d %s",
                       id, r, d.c_str());
            continue;
        }

        std::string t;
        if (route & kRouteReads) {
            // GetDlgItemTextA(keypad, 101, thevalue, 256)
            t = display.substr(0, 255);
            memcpy(thevalue, t.data(), t.size());
            thevalue[t.size()] = '\0';
        } else {
            t = std::string(thevalue, strnlen(thevalue, sizeof thevalue));
        }
        KeypadKeyEffect want = KeypadKeyOn(id, t.c_str());
        std::string want_value = ValueAfter(id, t, want);
        int r = applykey(id, shown);
        bool shows = (r & kKeyShows) != 0;
        FUZZ_CHECK(shows == want.shows, "key %u on \"%s\": expected %s text to show", id,
                   kv::Printable(t).c_str(), want.shows ? "a" : "no");
        if (shows) {
            FUZZ_CHECK(memchr(shown, '\0', sizeof shown) != nullptr,
                       "key %u on \"%s\": the text to show has no terminator", id,
                       kv::Printable(t).c_str());
            FUZZ_CHECK(strcmp(want.shown, shown) == 0,
                       "key %u on \"%s\": expected \"%s\" shown, got \"%s\"", id,
                       kv::Printable(t).c_str(), kv::Printable(want.shown).c_str(),
                       kv::Printable(shown).c_str());
            display = shown;
        }
        FUZZ_CHECK(((r & kKeyEnds) != 0) == want.ends, "key %u: expected the dialog %s", id,
                   want.ends ? "to end" : "to go on");
        std::string value(thevalue, strnlen(thevalue, sizeof thevalue));
        FUZZ_CHECK(value == want_value,
                   "key %u on \"%s\": expected thevalue \"%s\", got "
                   "\"%s\"",
                   id, kv::Printable(t).c_str(), kv::Printable(want_value).c_str(),
                   kv::Printable(value).c_str());
        CheckEntry(display);

        if (id == kKeyOk) {
            FUZZ_CHECK(strcmp(want.answer, mystore) == 0,
                       "OK on \"%s\": expected mystore to hold \"%s\", got \"%s\"",
                       kv::Printable(t).c_str(), kv::Printable(want.answer).c_str(),
                       kv::Printable(mystore).c_str());
        } else if (id == kKeyEsc) {
            FUZZ_CHECK(AllZero(mystore, sizeof mystore), "ESC: mystore is not all zero bytes");
        } else {
            FUZZ_CHECK(AllZero(mystore, sizeof mystore),
                       "key %u: mystore must stay empty while the keypad is open", id);
        }
        if (want.ends)
            OpenKeypad(&display); // the next Kvan_Numpad
    }
    return 0;
}
