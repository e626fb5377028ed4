#include "keyrows.h"

#include <stdio.h>
#include <string.h>

#include "resource.h"

struct KeyBench {
    Checks *checks;
    Row *required, *bare, *alone, *command;
    int presses; // in each opening of this round
    double clicks[SIDES][PRESSES_AN_OPENING];
};

static void settext(HWND dialog, HWND display, const char *text)
{
    SetDlgItemTextA(dialog, IDC_DISPLAY, text);
    UpdateWindow(display);
}

static double click(HWND dialog, HWND display, HWND key)
{
    settext(dialog, display, "12.5");
    double t0 = benchnow();
    SendMessageA(key, BM_CLICK, 0, 0);
    UpdateWindow(display);
    return benchnow() - t0;
}

static double command(HWND dialog, HWND display, HWND key)
{
    settext(dialog, display, "12.5");
    double t0 = benchnow();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_KEY7, BN_CLICKED), (LPARAM)key);
    UpdateWindow(display);
    return benchnow() - t0;
}

static double alone(HWND dialog, HWND display)
{
    settext(dialog, display, "12.5");
    double t0 = benchnow();
    settext(dialog, display, "12.57");
    return benchnow() - t0;
}

static void checkdisplay(KeyBench *k, HWND dialog, const char *what)
{
    char seen[300];
    GetDlgItemTextA(dialog, IDC_DISPLAY, seen, sizeof seen);
    if (strcmp(seen, "12.57") != 0)
        checkfail(k->checks, what, "12.57", seen);
}

static void press(HWND dialog, Side side, void *context)
{
    static const char *const after[SIDES] = {
        "display after the \"7\" key's click",
        "required calls' display after the \"7\" key's click",
        "bare dialog's display after the \"7\" key's click",
    };
    KeyBench *k = (KeyBench *)context;
    HWND display = GetDlgItem(dialog, IDC_DISPLAY);
    HWND key = GetDlgItem(dialog, IDC_KEY7);
    for (int i = 0; i < k->presses; i++) {
        k->clicks[side][i] = click(dialog, display, key);
        checkdisplay(k, dialog, after[side]);
        if (side != SIDE_PLUGIN)
            continue;
        addpair(k->alone, k->clicks[side][i] / 1000, alone(dialog, display) / 1000);
        double c = command(dialog, display, key);
        checkdisplay(k, dialog, "display after the \"7\" key's command");
        addpair(k->command, c / 1000, alone(dialog, display) / 1000);
    }
}

void benchkeys(Table *table, Opener *opener, int presses)
{
    KeyBench k;
    memset(&k, 0, sizeof k);
    k.checks = opener->checks;
    k.required = newrow(table, "key: digit BM_CLICK to shown / required calls", "us", 1.03);
    k.bare = newrow(table, "  / bare dialog (what the platform's calls cost)", "us", 0);
    k.alone = newrow(table, "  / the text set alone", "us", 0);
    k.command = newrow(table, "  its WM_COMMAND alone / the text set alone", "us", 0);
    // The presses of one round share the moment and its noise.
    k.required->block = k.bare->block = k.alone->block = k.command->block = PRESSES_AN_OPENING;
    opener->painted = press;
    opener->paintedcontext = &k;
    Opening ignored;
    int most = presses < 0 ? PRESSES_MOST : presses;
    double start = benchnow();
    int round = 0, done = 0;
    for (int looked = 0; done < most; round++, done += k.presses) {
        if (presses < 0 && done >= PRESSES_LEAST && done - looked >= PRESSES_BETWEEN_LOOKS) {
            looked = done;
            if (precise(table, &k.required, 1, BENCH_PRECISION))
                break;
        }
        k.presses = most - done < PRESSES_AN_OPENING ? most - done : PRESSES_AN_OPENING;
        for (int i = 0; i < SIDES; i++) {
            if (!openside(opener, sideinturn(round, i), &ignored)) {
                opener->painted = NULL;
                return;
            }
        }
        for (int i = 0; i < k.presses; i++) {
            double a = k.clicks[SIDE_PLUGIN][i] / 1000;
            addpair(k.required, a, k.clicks[SIDE_REQUIRED][i] / 1000);
            addpair(k.bare, a, k.clicks[SIDE_BARE][i] / 1000);
        }
    }
    opener->painted = NULL;
    if (round > 0)
        printf("%d presses a side in %d rounds of three openings, %.1f s (their intervals "
               "resample whole rounds)\n",
               done, round, (benchnow() - start) / 1e9);
}
