// What the READMEs tell a user about the keypad, measured on the real one:
// the size of its window and of its client area in pixels, and how many
// characters its display shows. Both READMEs state them in fixed phrases,
// which CMake reads out of each one (tests/win/CMakeLists.txt) and hands
// over as texts, every statement of a README joined by "|", or "" where
// it has none: "window is W by H pixels" as "W by H", "client area is W by
// H pixels" likewise, and "the display shows about N characters" as "N".
// A README that lacks a phrase, or states another figure than the keypad
// shows here, fails the test, naming the README and both figures.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypaddriver.h"
#include "keypadseen.h"
#include "keys.h"
#include "plugintest.h"
#include "script.h"

#if !defined(KV_README_MD_WINDOW) || !defined(KV_README_MD_CLIENT) ||                              \
    !defined(KV_README_MD_DISPLAY) || !defined(KV_README_TXT_WINDOW) ||                            \
    !defined(KV_README_TXT_CLIENT) || !defined(KV_README_TXT_DISPLAY)
#error "KV_README_*: what the READMEs state, from tests/win/CMakeLists.txt"
#endif

namespace {

// What one README states, each a "|"-joined list of the figures it gives.
struct Readme {
    const char *name;   // as a user knows it
    const char *source; // where it is written, when that is another file
    const char *window;
    const char *client;
    const char *display;
};

const Readme kReadmes[] = {
    {"README.md", "", KV_README_MD_WINDOW, KV_README_MD_CLIENT, KV_README_MD_DISPLAY},
    {"README.txt", "packaging/README.txt.in", KV_README_TXT_WINDOW, KV_README_TXT_CLIENT,
     KV_README_TXT_DISPLAY},
};

// The figures of a "|"-joined list; none for "".
std::vector<std::string> Statements(const std::string &joined)
{
    std::vector<std::string> all;
    for (size_t start = 0; start < joined.size();) {
        size_t bar = joined.find('|', start);
        if (bar == std::string::npos)
            bar = joined.size();
        all.push_back(joined.substr(start, bar - start));
        start = bar + 1;
    }
    return all;
}

// Fails unless the README states the measured figure, and only that one:
// every statement of it is compared. seen says what was measured ("the
// keypad's window is 270 by 350 pixels"), as is what comes before each
// stated figure ("about " or nothing), and phrase the README's phrase.
void ExpectStated(const Readme &readme, const char *joined, const std::string &measured,
                  const std::string &seen, const char *as, const char *phrase)
{
    const std::string from = *readme.source ? std::string(" (") + readme.source + ")" : "";
    std::vector<std::string> stated = Statements(joined);
    if (stated.empty())
        ADD_FAILURE() << seen << "; " << readme.name << from << " states no \"" << phrase << "\"";
    for (const std::string &s : stated) {
        if (s != measured)
            ADD_FAILURE() << seen << "; " << readme.name << " states " << as << s << from;
    }
}

std::string Size(const RECT &r)
{
    return std::to_string(r.right - r.left) + " by " + std::to_string(r.bottom - r.top);
}

class Readmes : public kv::PluginTest {};

// Kvan_Numpad with an empty parameter and the job run on its keypad once it
// stands painted; the driver then ends it with ESC.
void OnKeypad(const std::function<void(HWND)> &job)
{
    HostRequest request = {"Kvan_Numpad", "", 0, kRealSize, 0};
    kv::Script steps = [&job](HWND keypad, int) {
        job(keypad);
        return 0;
    };
    KeypadScript script = kv::Scripted(&steps);
    KeypadRun run;
    HostAnswer answer;
    ASSERT_TRUE(KeypadSend(&run, &script, request, &answer)) << "no handles for the request";
    ASSERT_TRUE(kv::EndedAs(kKeypadEndedByEsc, run)) << "the keypad of Kvan_Numpad";
}

TEST_F(Readmes, StateTheKeypadsWindowAndClientSizeInPixels)
{
    kv::KeypadSeen seen = kv::OpenKeypadAt(NULL);
    ASSERT_TRUE(seen.painted) << "the keypad never stood painted: nothing was measured";
    const RECT &window = seen.window, &client = seen.client;
    printf("the keypad's window is %s pixels, its client area %s\n", Size(window).c_str(),
           Size(client).c_str());
    for (const Readme &r : kReadmes) {
        ExpectStated(r, r.window, Size(window),
                     "the keypad's window is " + Size(window) + " pixels", "",
                     "window is W by H pixels");
        ExpectStated(r, r.client, Size(client),
                     "the keypad's client area is " + Size(client) + " pixels", "",
                     "client area is W by H pixels");
    }
}

// How many characters of an entry the display shows: as many of the widest
// digit as fit in the display control's width, drawn in the control's own
// font. The digit is chosen by measuring all ten ('8' where they are of one
// width); the sign and the point are narrower. A longer entry leaves some
// of its characters out of sight.
TEST_F(Readmes, StateHowManyCharactersTheDisplayShows)
{
    int width = -1, fit = -1;
    char widest = '?';
    OnKeypad([&](HWND keypad) {
        HWND display = GetDlgItem(keypad, kDisplay);
        HFONT font = (HFONT)SendMessageA(display, WM_GETFONT, 0, 0);
        EXPECT_TRUE(font != NULL) << "the display has no font of its own";
        RECT r;
        GetClientRect(display, &r);
        width = (int)(r.right - r.left);
        HDC dc = GetDC(display);
        HGDIOBJ previous = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
        SIZE size;
        LONG widest_cx = -1;
        for (const char *digit = "8901234567"; *digit != '\0'; digit++) {
            if (GetTextExtentPoint32A(dc, digit, 1, &size) && size.cx > widest_cx) {
                widest_cx = size.cx;
                widest = *digit;
            }
        }
        // The most of that digit whose run fits the width.
        std::string run;
        fit = 0;
        while (fit < 1000) {
            run += widest;
            if (!GetTextExtentPoint32A(dc, run.data(), (int)run.size(), &size) || size.cx > width)
                break;
            fit++;
        }
        SelectObject(dc, previous);
        ReleaseDC(display, dc);
    });
    ASSERT_GT(width, 0) << "the display's width was not measured";
    ASSERT_GT(fit, 0) << "no digit fits in the display's " << width << " pixels";
    ASSERT_LT(fit, 1000) << "the display's text was not measured";
    char seen[160];
    snprintf(seen, sizeof seen,
             "the display shows %d characters (%d '%c's, the widest digit, in its %d pixels)", fit,
             fit, widest, width);
    printf("%s\n", seen);
    for (const Readme &r : kReadmes) {
        ExpectStated(r, r.display, std::to_string(fit), seen, "about ",
                     "the display shows about N characters");
    }
}

} // namespace
