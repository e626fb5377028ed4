// Tests of the real keypad: Kvan_Numpad is called through the plug-in's
// export, and the modal keypad it opens is driven from inside its own loop
// by the host's keypad driver, which runs each test's script of key presses
// and readings once the keypad stands painted and makes sure it ends.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keyedits.h"
#include "keypaddriver.h"
#include "keypadtext.h"
#include "keys.h"
#include "owner.h"
#include "plugintest.h"
#include "script.h"

namespace {

// What the driver saw of the last call.
KeypadRun run;

// What Kvan_Numpad answered.
struct Answer {
    int32_t size;      // the result handle's size afterwards
    std::string bytes; // its bytes
};

// Calls Kvan_Numpad with an empty parameter and runs the script inside the
// keypad, which must end as `expected` says: by the script's own keys, or
// by the driver's ESC after a script that left it open. (Its parameter, of
// every size, and a host that cannot take its answer are fault_tests'.)
Answer Numpad(KeypadEnding expected, const kv::Script &script)
{
    HostRequest request = {"Kvan_Numpad", "", 0, kRealSize, 0};
    KeypadScript driven = kv::Scripted(&script);
    HostAnswer seen;
    Answer answer = {-1, ""};
    EXPECT_TRUE(KeypadSend(&run, &driven, request, &seen)) << "no handles for the request";
    EXPECT_TRUE(kv::EndedAs(expected, run)) << "the keypad of Kvan_Numpad";
    answer.size = seen.size;
    answer.bytes = seen.text;
    return answer;
}

// What the keys, given as the tests script them, answer by the host's
// model of the keypad's editing, and what the display then shows.
KeypadEntry Modelled(const std::string &keys)
{
    KeypadEntry entry;
    KeypadEntryOpen(&entry);
    for (char key : keys)
        KeypadEntryPress(&entry, KeypadKeyId(key));
    return entry;
}

std::string Setcaption(const std::string &caption)
{
    char echo[kAnswerSize];
    HostCallByName("Kvan_SetCaption", caption.data(), (int32_t)caption.size(), echo, sizeof echo);
    return echo;
}

// Presses a key as a user's click would: '<' is backspace, 'K' OK, 'E' ESC.
void Press(HWND keypad, char key)
{
    int id = KeypadKeyId(key);
    ASSERT_NE(0, id) << "no key for '" << key << "'";
    ASSERT_TRUE(KeypadPress(keypad, id)) << "no button with id " << id;
}

void PressKeys(HWND keypad, const std::string &keys)
{
    for (char key : keys)
        Press(keypad, key);
}

// Counts what the plug-in sets the display to, so that a key that shows
// nothing can be told from one that shows the same text again.
WNDPROC display_proc;
int display_sets;
LRESULT CALLBACK CountDisplaySets(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_SETTEXT)
        display_sets++;
    return CallWindowProcA(display_proc, window, message, wParam, lParam);
}

void WatchDisplay(HWND keypad)
{
    display_sets = 0;
    display_proc = (WNDPROC)SetWindowLongPtrA(GetDlgItem(keypad, kDisplay), GWLP_WNDPROC,
                                              (LONG_PTR)CountDisplaySets);
}

class Keypad : public kv::PluginTest {};

// Loads the plug-in afresh, so that its buffers start as zero bytes again
// whatever the tests before did.
void ReloadPlugin(void)
{
    HostPath path;
    ASSERT_TRUE(HostModulePath(&path, HostModule()));
    ASSERT_TRUE(FreeLibrary(HostModule()));
    ASSERT_TRUE(GetModuleHandleW(path.wide) == NULL) << "the plug-in stayed loaded: " << path.text;
    ASSERT_TRUE(HostLoad(&path)) << "cannot load the plug-in again: " << path.text;
    ASSERT_EQ(4, (int)HostInit()) << "initialise request";
}

// The driver itself: whatever a script does, the call returns, and the run
// says how the keypad ended.
TEST_F(Keypad, TheDriverEndsEveryKeypadAndSaysHow)
{
    struct {
        const char *what;
        const char *keys; // pressed at the first step
        int steps;        // steps the script asks for; 0: until the keypad ends
        int limit_ms;     // the driver's limit, 0 for the default
        KeypadEnding ending;
        const char *answer;
    } cases[] = {
        {"OK on the last step", "12K", 1, 0, kKeypadEndedByScript, "12"},
        {"left open", "12", 1, 0, kKeypadEndedByEsc, ""},
        {"ended early", "3K", 5, 0, kKeypadEndedMidway, "3"},
        {"never done", "4", 0, 300, kKeypadEndedAtLimit, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        kv::Script script = [&](HWND keypad, int step) {
            if (step == 0)
                PressKeys(keypad, c.keys);
            return c.steps == 0 || step + 1 < c.steps ? 1 : 0;
        };
        HostRequest request = {"Kvan_Numpad", "", 0, kRealSize, 0};
        KeypadScript driven = kv::Scripted(&script, NULL, 0, c.limit_ms);
        KeypadRun seen;
        HostAnswer answer;
        ASSERT_TRUE(KeypadSend(&seen, &driven, request, &answer)) << "no handles for the request";
        EXPECT_EQ(c.ending, seen.ending) << KeypadEndingText(seen.ending);
        EXPECT_EQ(1, seen.dialogs) << "dialogs created";
        // The driver's limit counts from the call, so on a slow machine it
        // may end the keypad before its first paint.
        if (c.ending != kKeypadEndedAtLimit) {
            EXPECT_TRUE(seen.painted) << "the keypad never stood painted";
        }
        EXPECT_FALSE(IsWindow(seen.keypad)) << "the keypad outlived the call";
        EXPECT_EQ(std::string(c.answer), answer.text) << "answer: got " << kv::Quoted(answer.text);
    }
}

// The title of a keypad opened before any caption was stored.
TEST_F(Keypad, TitleIsEmptyWhileNoCaptionWasEverSet)
{
    ReloadPlugin();
    std::string seen = kKeypadNotRead;
    Numpad(kKeypadEndedByEsc, [&](HWND keypad, int) {
        InvalidateRect(keypad, NULL, TRUE);
        UpdateWindow(keypad);
        seen = kv::Title(keypad);
        return 0;
    });
    EXPECT_EQ("", seen) << "title after a paint with no caption ever set: got " << kv::Quoted(seen);
}

// (That it opens empty whatever its parameter is fault_tests', with the
// parameter's sizes.)
TEST_F(Keypad, OpensEmptyWithTheHiddenFocusHolderFocusedAndOwnedByTheActiveWindow)
{
    Answer answer = Numpad(kKeypadEndedByScript, [&](HWND keypad, int) {
        HWND holder = GetDlgItem(keypad, kFocusHolder);
        EXPECT_TRUE(holder != NULL) << "no focus holder (1000)";
        EXPECT_EQ("", kv::DisplayText(keypad))
            << "display at opening: got " << kv::Quoted(kv::DisplayText(keypad));
        EXPECT_EQ(0, GetWindowLongA(holder, GWL_STYLE) & WS_VISIBLE)
            << "the focus holder is still visible after opening";
        EXPECT_EQ(holder, GetFocus()) << "focus after opening";
        EXPECT_EQ(OwnerWindow(), GetWindow(keypad, GW_OWNER)) << "owner";
        EXPECT_TRUE(GetParent(keypad) == NULL)
            << "an overlapped keypad has an owner but no parent, got parent "
            << (void *)GetParent(keypad);
        Press(keypad, 'K');
        return 0;
    });
    EXPECT_EQ(1, run.dialogs) << "dialogs created by one call";
    EXPECT_EQ(0, answer.size) << "OK on the empty display: answer " << kv::Quoted(answer.bytes);
}

// Each row of the shared table of key editing starts from an empty
// display, reaches "before" by pressing its characters as keys, then
// presses the key. (That the host's model of the editing agrees with the
// rows is the native keypad tests'.)
TEST_F(Keypad, KeysEditTheRealDisplay)
{
    for (const kv::KeyEdit &c : kv::kKeyEdits) {
        SCOPED_TRACE(std::string("before \"") + c.before + "\", key '" + c.key + "'");
        Answer answer = Numpad(kKeypadEndedByScript, [&](HWND keypad, int) {
            PressKeys(keypad, c.before);
            EXPECT_EQ(c.before, kv::DisplayText(keypad))
                << "could not reach the text before the key";
            WatchDisplay(keypad);
            Press(keypad, c.key);
            std::string expected = c.shown ? c.shown : c.before;
            EXPECT_EQ(expected, kv::DisplayText(keypad))
                << "display: got " << kv::Quoted(kv::DisplayText(keypad));
            EXPECT_EQ(c.shown ? 1 : 0, display_sets) << "times the key set the display";
            if (kv::KeyEnds(c.key)) {
                EXPECT_FALSE(IsWindowVisible(keypad)) << "the key did not end the keypad";
                return 0;
            }
            EXPECT_TRUE(IsWindowVisible(keypad)) << "the key ended the keypad";
            HWND focus = GetFocus();
            bool sign = c.key == '+' || c.key == '-';
            HWND wanted = GetDlgItem(keypad, sign ? KeypadKeyId(c.key) : kFocusHolder);
            EXPECT_EQ(wanted, focus) << "focus";
            Press(keypad, 'K');
            EXPECT_FALSE(IsWindowVisible(keypad)) << "OK did not end the keypad";
            return 0;
        });
        EXPECT_EQ(std::string(c.answer), answer.bytes)
            << "answer: got " << kv::Quoted(answer.bytes);
        EXPECT_EQ((int32_t)strlen(c.answer), answer.size) << "result handle size";
    }
}

// 255 digits fill the working text. A sign then stands in front of all of
// them, 256 characters, and the next key works on the first 255.
TEST_F(Keypad, TheWorkingTextHoldsAtMost255Characters)
{
    std::string digits;
    for (int i = 0; i < 255; i++)
        digits += "1234567890"[i % 10];
    const std::string first254 = digits.substr(0, 254);
    const std::string first253 = digits.substr(0, 253);
    // clang-format off
    struct {
        char sign;
        std::string next;  // keys after the sign, OK included
        std::string shown; // the display before the last key
        std::string answer;
    } cases[] = {
        {'-', "K", "-" + digits, "-" + first254},
        {'+', "K", "+" + digits, "+" + first254},
        {'-', "<K", "-" + first253, "-" + first253},
        {'-', "3K", "-" + first254, "-" + first254},
        {'-', "+K", "+" + first254, "+" + first254},
        {'+', "-K", "-" + first254, "-" + first254},
    };
    // clang-format on
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("255 digits, then '") + c.sign + "', then \"" + c.next + "\"");
        Answer answer = Numpad(kKeypadEndedByScript, [&](HWND keypad, int) {
            PressKeys(keypad, digits);
            EXPECT_EQ(digits, kv::DisplayText(keypad))
                << "255 digits: got " << kv::Quoted(kv::DisplayText(keypad));
            Press(keypad, '7');
            EXPECT_EQ(digits, kv::DisplayText(keypad))
                << "a digit on 255 characters: got " << kv::Quoted(kv::DisplayText(keypad));
            Press(keypad, '.');
            EXPECT_EQ(digits, kv::DisplayText(keypad))
                << "\".\" on 255 characters: got " << kv::Quoted(kv::DisplayText(keypad));
            EXPECT_EQ(GetDlgItem(keypad, kFocusHolder), GetFocus())
                << "focus after a \".\" that appended nothing: got id " << GetDlgCtrlID(GetFocus());
            Press(keypad, c.sign);
            EXPECT_EQ(c.sign + digits, kv::DisplayText(keypad))
                << "the sign in front of 255 digits: got " << kv::Quoted(kv::DisplayText(keypad));
            PressKeys(keypad, c.next.substr(0, c.next.size() - 1));
            EXPECT_EQ(c.shown, kv::DisplayText(keypad))
                << "got " << kv::Quoted(kv::DisplayText(keypad));
            Press(keypad, c.next.back());
            return 0;
        });
        EXPECT_EQ(c.answer, answer.bytes) << "answer: got " << kv::Quoted(answer.bytes);
        EXPECT_EQ((int32_t)c.answer.size(), answer.size) << "result handle size";
        std::string keys = digits + "7." + c.sign + c.next;
        KeypadEntry before_last = Modelled(keys.substr(0, keys.size() - 1));
        EXPECT_EQ(c.shown, std::string(before_last.display)) << "the model's display";
        EXPECT_EQ(c.answer, std::string(Modelled(keys).answer)) << "the model's answer";
    }
}

// The keyboard's Escape and Enter keys reach the keypad as commands 2 and 1,
// and typed characters go into the hidden focus holder: none of them
// changes the entry or ends the keypad.
TEST_F(Keypad, TheKeyboardNeitherEndsTheKeypadNorChangesTheEntry)
{
    Answer answer = Numpad(kKeypadEndedByScript, [&](HWND keypad, int step) {
        HWND holder = GetDlgItem(keypad, kFocusHolder);
        if (step == 0) {
            PressKeys(keypad, "12");
            EXPECT_EQ(holder, GetFocus())
                << "focus before typing: got id " << GetDlgCtrlID(GetFocus());
            PostMessageA(holder, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
            PostMessageA(holder, WM_KEYUP, VK_ESCAPE, (LPARAM)0xC0010001);
            PostMessageA(holder, WM_KEYDOWN, VK_RETURN, 0x001C0001);
            PostMessageA(holder, WM_KEYUP, VK_RETURN, (LPARAM)0xC01C0001);
            PostMessageA(holder, WM_CHAR, '5', 0x00060001);
            return 1;
        }
        EXPECT_TRUE(IsWindowVisible(keypad)) << "Escape or Enter ended the keypad";
        EXPECT_EQ("12", kv::DisplayText(keypad))
            << "display after typing: got " << kv::Quoted(kv::DisplayText(keypad));
        Press(keypad, 'K');
        return 0;
    });
    EXPECT_EQ("12", answer.bytes) << "answer: got " << kv::Quoted(answer.bytes);
}

// What the dialog procedure returns, from calling it directly, with the
// display set to "12" before each command. Only the low 16 bits of wParam
// name the key; its high word and lParam are not looked at.
TEST_F(Keypad, TheProcedureRoutesEachCommandByItsLowWord)
{
    struct {
        WPARAM wParam;
        LPARAM lParam;
        INT_PTR returns; // what the dialog procedure returns
        const char *shown;
        bool ends;
        const char *result; // what Kvan_Numpad answers
    } cases[] = {
        {kKey7, 0, FALSE, "127", false, ""},
        {MAKEWPARAM(kKey0, 0xFFFF), 0x12345678, FALSE, "120", false, ""},
        {MAKEWPARAM(kKey1, BN_CLICKED), 0, FALSE, "121", false, ""},
        {kKeyPoint, 0, FALSE, "12.", false, ""},
        {kKeyBack, 0, FALSE, "1", false, ""},
        {kKeyPlus, 0, TRUE, "+12", false, ""},
        {MAKEWPARAM(kKeyMinus, 0x8000), 0, TRUE, "-12", false, ""},
        {kFocusHolder, 0, FALSE, "12", false, ""},
        {MAKEWPARAM(kFocusHolder, EN_CHANGE), 0, FALSE, "12", false, ""},
        {0, 0, FALSE, "12", false, ""},
        {IDOK, 0, FALSE, "12", false, ""},
        {IDCANCEL, 0, FALSE, "12", false, ""},
        {119, 0, FALSE, "12", false, ""},
        {9999, 0, FALSE, "12", false, ""},
        {0xFFFF, 0, FALSE, "12", false, ""},
        {MAKEWPARAM(IDOK, kKey7), 0, FALSE, "12", false, ""},
        {MAKEWPARAM(0, kKeyOk), 0, FALSE, "12", false, ""},
        {kKeyOk, 0, TRUE, "", true, "12"},
        {kKeyEsc, 0, FALSE, "", true, ""},
    };
    for (const auto &c : cases) {
        char name[80];
        snprintf(name, sizeof name, "wParam 0x%08lx lParam 0x%08lx", (unsigned long)c.wParam,
                 (unsigned long)c.lParam);
        SCOPED_TRACE(name);
        // What the script saw, from values no command can give.
        INT_PTR returned = -1;
        std::string shown = kKeypadNotRead;
        int ended = -1;
        KeypadEnding ending = c.ends ? kKeypadEndedByScript : kKeypadEndedByEsc;
        Answer answer = Numpad(ending, [&](HWND keypad, int) {
            DLGPROC proc = (DLGPROC)GetWindowLongPtrA(keypad, DWLP_DLGPROC);
            MEMORY_BASIC_INFORMATION where;
            VirtualQuery((void *)proc, &where, sizeof where);
            EXPECT_EQ((void *)HostModule(), where.AllocationBase)
                << "the dialog procedure is not the plug-in's";
            if ((void *)HostModule() != where.AllocationBase)
                return 0;
            SetDlgItemTextA(keypad, kDisplay, "12");
            returned = proc(keypad, WM_COMMAND, c.wParam, c.lParam);
            shown = kv::DisplayText(keypad);
            ended = !IsWindowVisible(keypad);
            return 0;
        });
        EXPECT_EQ(c.returns, returned) << "what the dialog procedure returned";
        EXPECT_EQ(c.shown, shown) << "display: got " << kv::Quoted(shown);
        EXPECT_EQ(c.ends ? 1 : 0, ended) << "whether the keypad ended";
        EXPECT_EQ(c.result, answer.bytes)
            << "answer of Kvan_Numpad: got " << kv::Quoted(answer.bytes);
    }
}

// The same commands as the dialog manager delivers them, through the
// dialog's window procedure.
TEST_F(Keypad, CommandsNoKeyCarriesChangeNothing)
{
    const WPARAM ids[] = {0, IDOK, IDCANCEL, kFocusHolder, 119, 9999};
    Answer answer = Numpad(kKeypadEndedByScript, [&](HWND keypad, int) {
        PressKeys(keypad, "12");
        for (WPARAM id : ids) {
            LRESULT got = SendMessageA(keypad, WM_COMMAND, id, 0);
            EXPECT_EQ(0, got) << "SendMessage WM_COMMAND " << id;
            EXPECT_TRUE(IsWindowVisible(keypad)) << "command " << id << " ended the keypad";
            EXPECT_EQ("12", kv::DisplayText(keypad)) << "display after command " << id << ": got "
                                                     << kv::Quoted(kv::DisplayText(keypad));
        }
        if (!IsWindowVisible(keypad))
            return 0;
        Press(keypad, 'K');
        return 0;
    });
    EXPECT_EQ("12", answer.bytes) << "answer: got " << kv::Quoted(answer.bytes);
}

// (After an entry the host could not take, it is fault_tests'.)
TEST_F(Keypad, TheNextKeypadStartsEmptyAfterEveryEnding)
{
    struct {
        const char *keys; // ending in OK or ESC
        const char *answer;
    } cases[] = {
        {"12.5K", "12.5"},
        {"-7E", ""},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("keys \"") + c.keys + "\"");
        Answer first = Numpad(kKeypadEndedByScript, [&](HWND keypad, int) {
            std::string keys = std::string(c.keys).empty() ? "K" : c.keys;
            PressKeys(keypad, keys);
            return 0;
        });
        EXPECT_EQ(c.answer, first.bytes) << "first answer: got " << kv::Quoted(first.bytes);
        std::string opened = kKeypadNotRead;
        Answer next = Numpad(kKeypadEndedByScript, [&](HWND keypad, int) {
            opened = kv::DisplayText(keypad);
            Press(keypad, 'K');
            return 0;
        });
        EXPECT_EQ("", opened) << "display of the next keypad: got " << kv::Quoted(opened);
        EXPECT_EQ(0, next.size) << "OK on the next keypad: answer " << kv::Quoted(next.bytes);
    }
}

// (The title after a caption of each size, a refused one among them, is
// fault_tests', with the parameter's sizes.)
TEST_F(Keypad, TitleIsTheStoredCaption)
{
    struct {
        std::string caption;
        bool init_after; // an initialise request after it
        std::string title;
    } cases[] = {
        {"Enter amount", false, "Enter amount"},
        {std::string("ab\0cd", 5), false, "ab"},
        {"Kept", true, "Kept"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("caption " + kv::Quoted(c.caption) +
                     (c.init_after ? ", then an initialise request" : ""));
        Setcaption(c.caption);
        if (c.init_after)
            HostInit();
        std::string seen = kKeypadNotRead;
        Numpad(kKeypadEndedByEsc, [&](HWND keypad, int) {
            UpdateWindow(keypad);
            InvalidateRect(keypad, NULL, TRUE);
            UpdateWindow(keypad);
            seen = kv::Title(keypad);
            return 0;
        });
        EXPECT_EQ(c.title, seen) << "title: got " << kv::Quoted(seen);
        // Only a paint sets the title: the opening leaves the template's
        // empty one.
        EXPECT_TRUE(run.opened) << "the hook saw no WM_INITDIALOG";
        EXPECT_EQ("", std::string(run.opened_title))
            << "title after the opening, before any paint: got " << kv::Quoted(run.opened_title);
    }
}

// The sunken bevel round the display, in fixed client pixels.
const COLORREF kBlack = 0x000000, kGrey = 0xB1B1B1, kWhite = 0xFFFFFF;
// clang-format off
const struct {
    int x0, y0, x1, y1; // inclusive
    COLORREF colour;
} kBevelSpans[] = {
    {60, 5, 244, 5, kBlack},   {60, 6, 243, 6, kBlack}, {60, 5, 60, 30, kBlack},
    {244, 7, 244, 30, kGrey},  {61, 30, 244, 30, kGrey}, {245, 6, 245, 31, kWhite},
    {60, 31, 245, 31, kWhite},
};
// clang-format on

// The bevel's colour at (x, y), or `background` where the bevel leaves the
// window's own background, (244, 6) and (245, 5) among them.
COLORREF BevelColour(int x, int y, COLORREF background)
{
    for (const auto &s : kBevelSpans) {
        if (x >= s.x0 && x <= s.x1 && y >= s.y0 && y <= s.y1)
            return s.colour;
    }
    return background;
}

BOOL CALLBACK HideControl(HWND control, LPARAM)
{
    ShowWindow(control, SW_HIDE);
    return TRUE;
}

struct Pixel {
    int x, y;
    COLORREF wanted, seen;
};

// The test's own cover over the bevel before a repaint: a colour no paint
// of the keypad uses, so a pixel still of it is one the repaint never drew.
const COLORREF kCover = 0xFF00FF;

// What is wrong at the first wrong pixel, saying so where the colour seen
// is the test's own cover rather than anything the keypad drew.
std::string Describe(const Pixel &p, COLORREF cover)
{
    char text[200];
    snprintf(text, sizeof text, "first wrong pixel (%d, %d): expected 0x%06lx, got 0x%06lx%s", p.x,
             p.y, (unsigned long)p.wanted, (unsigned long)p.seen,
             p.seen == cover ? ", the test's own magenta cover: nothing was drawn there" : "");
    return text;
}

TEST_F(Keypad, PaintDrawsTheSunkenBevelRoundTheDisplay)
{
    // Around the bevel and inside it, as far as the keypad's controls can be
    // hidden: everything there but the bevel is background.
    const int left = 50, top = 0, right = 255, bottom = 40;
    Pixel wrong = {-1, -1, 0, 0}, wrong_repaint = {-1, -1, 0, 0};
    COLORREF background = CLR_INVALID;
    Numpad(kKeypadEndedByEsc, [&](HWND keypad, int) {
        EnumChildWindows(keypad, HideControl, 0);
        InvalidateRect(keypad, NULL, TRUE);
        UpdateWindow(keypad);
        HDC dc = GetDC(keypad);
        background = GetPixel(dc, 50, 50);
        for (int y = top; y <= bottom && wrong.x < 0; y++) {
            for (int x = left; x <= right; x++) {
                COLORREF seen = GetPixel(dc, x, y), wanted = BevelColour(x, y, background);
                if (seen != wanted) {
                    wrong = {x, y, wanted, seen};
                    break;
                }
            }
        }
        // Cover the bevel, then repaint a far corner only: the whole bevel is
        // drawn again, not just the part that needed it.
        RECT cover = {left, top, right + 1, bottom + 1};
        HBRUSH magenta = CreateSolidBrush(kCover);
        FillRect(dc, &cover, magenta);
        DeleteObject(magenta);
        RECT client;
        GetClientRect(keypad, &client);
        RECT corner = {client.right - 4, client.bottom - 4, client.right, client.bottom};
        InvalidateRect(keypad, &corner, TRUE);
        UpdateWindow(keypad);
        for (const auto &s : kBevelSpans) {
            for (int y = s.y0; y <= s.y1 && wrong_repaint.x < 0; y++) {
                for (int x = s.x0; x <= s.x1; x++) {
                    COLORREF seen = GetPixel(dc, x, y);
                    if (seen != s.colour) {
                        wrong_repaint = {x, y, s.colour, seen};
                        break;
                    }
                }
            }
        }
        ReleaseDC(keypad, dc);
        return 0;
    });
    ASSERT_NE(CLR_INVALID, background) << "the keypad was never painted";
    EXPECT_NE(kBlack, background) << "background";
    EXPECT_NE(kGrey, background) << "background";
    EXPECT_NE(kWhite, background) << "background";
    if (wrong.x >= 0)
        ADD_FAILURE() << "after the first paint: " << Describe(wrong, CLR_INVALID)
                      << " (background 0x" << std::hex << background << ")";
    if (wrong_repaint.x >= 0)
        ADD_FAILURE() << "after covering the bevel and repainting a far corner: "
                      << Describe(wrong_repaint, kCover);
}

} // namespace
