/*
 * Times a digit press in each open dialog, from the message to the repainted display. BenchKeys
 * installs Press as the Opener's painted hook, so the presses happen inside OpenSide, before ESC.
 * Press leaves each side's times in clicks, and after a full round BenchKeys pairs the i-th press
 * of the plug-in with the i-th of each other side. The rows against the text set alone are filled
 * in Press itself, since both their figures come from one dialog. The opener must already be
 * started.
 */
#include "keyrows.h"

#include <stdio.h>
#include <string.h>

#include "keys.h"

struct KeyBench {
    Checks *checks;
    Row *required, *bare, *alone, *command;
    // At most kPressesAnOpening, the room that clicks has for each side.
    int presses; // in each opening of this round
    double clicks[kSides][kPressesAnOpening];
};

static void SetText(HWND dialog, HWND display, const char *text)
{
    SetDlgItemTextA(dialog, kDisplay, text);
    // Paints at once, so that no repaint of the starting text is left over for the timed part.
    UpdateWindow(display);
}

static double Click(HWND dialog, HWND display, HWND key)
{
    // Each press starts from the same text; otherwise the display would grow and later presses
    // would do more work.
    SetText(dialog, display, "12.5");
    double t0 = BenchNow();
    // The send returns after the dialog has handled the button's command, so the new text is set
    // by then and UpdateWindow only has to paint it.
    SendMessageA(key, BM_CLICK, 0, 0);
    UpdateWindow(display);
    return BenchNow() - t0;
}

static double Command(HWND dialog, HWND display, HWND key)
{
    SetText(dialog, display, "12.5");
    double t0 = BenchNow();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kKey7, BN_CLICKED), (LPARAM)key);
    UpdateWindow(display);
    return BenchNow() - t0;
}

static double Alone(HWND dialog, HWND display)
{
    SetText(dialog, display, "12.5");
    double t0 = BenchNow();
    SetText(dialog, display, "12.57");
    return BenchNow() - t0;
}

static void CheckDisplay(KeyBench *k, HWND dialog, const char *what)
{
    char seen[300];
    GetDlgItemTextA(dialog, kDisplay, seen, sizeof seen);
    if (strcmp(seen, "12.57") != 0)
        CheckFail(k->checks, what, "12.57", seen);
}

static void Press(HWND dialog, Side side, void *context)
{
    static const char *const kAfter[kSides] = {
        "display after the \"7\" key's click",
        "required calls' display after the \"7\" key's click",
        "bare dialog's display after the \"7\" key's click",
    };
    KeyBench *k = (KeyBench *)context;
    HWND display = GetDlgItem(dialog, kDisplay);
    HWND key = GetDlgItem(dialog, kKey7);
    for (int i = 0; i < k->presses; i++) {
        k->clicks[side][i] = Click(dialog, display, key);
        CheckDisplay(k, dialog, kAfter[side]);
        // In a control run this side is the required calls' dialog, and the rows below then
        // measure that.
        if (side != kSidePlugin)
            continue;
        AddPair(k->alone, k->clicks[side][i] / 1000, Alone(dialog, display) / 1000);
        double c = Command(dialog, display, key);
        CheckDisplay(k, dialog, "display after the \"7\" key's command");
        // Timed afresh rather than reused from the pair above, so that each pair holds
        // neighbouring measurements.
        AddPair(k->command, c / 1000, Alone(dialog, display) / 1000);
    }
}

void BenchKeys(Table *table, Opener *opener, int presses)
{
    KeyBench k;
    memset(&k, 0, sizeof k);
    k.checks = opener->checks;
    k.required = NewRow(table, "key: digit BM_CLICK to shown / required calls", "us", 1.03);
    k.bare = NewRow(table, "  / bare dialog (what the platform's calls cost)", "us", 0);
    k.alone = NewRow(table, "  / the text set alone", "us", 0);
    k.command = NewRow(table, "  its WM_COMMAND alone / the text set alone", "us", 0);
    // The presses of one round share the moment and its noise.
    k.required->block = k.bare->block = k.alone->block = k.command->block = kPressesAnOpening;
    opener->painted = Press;
    opener->painted_context = &k;
    Opening ignored;
    int most = presses < 0 ? kPressesMost : presses;
    double start = BenchNow();
    int round = 0, done = 0;
    for (int looked = 0; done < most; round++, done += k.presses) {
        // By default the looks come at 200 presses, then after each further 100. Only the row
        // against the required calls decides.
        if (presses < 0 && done >= kPressesLeast && done - looked >= kPressesBetweenLooks) {
            looked = done;
            if (Precise(table, &k.required, 1, kBenchPrecision))
                break;
        }
        // The last round takes what is left: 25 presses make rounds of 10, 10 and 5.
        k.presses = most - done < kPressesAnOpening ? most - done : kPressesAnOpening;
        for (int i = 0; i < kSides; i++) {
            if (!OpenSide(opener, SideInTurn(round, i), &ignored)) {
                // The hook's context is the local k, so the hook must be gone before this function
                // returns.
                opener->painted = NULL;
                return;
            }
        }
        for (int i = 0; i < k.presses; i++) {
            double a = k.clicks[kSidePlugin][i] / 1000;
            AddPair(k.required, a, k.clicks[kSideRequired][i] / 1000);
            AddPair(k.bare, a, k.clicks[kSideBare][i] / 1000);
        }
    }
    opener->painted = NULL;
    if (round > 0)
        printf("%d presses a side in %d rounds of three openings, %.1f s (their intervals "
               "resample whole rounds)\n",
               done, round, (BenchNow() - start) / 1e9);
}
