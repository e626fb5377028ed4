#include "keypadrows.h"

#include <stdio.h>
#include <string.h>

#include "dialogs.h"
#include "keypaddriver.h"
#include "owner.h"
#include "plugin.h"
#include "resource.h"

// A dialog that never stands painted would hang the run: the watchdog
// ends every dialog of this thread once an opening has taken this long.
enum { WATCHDOG_MS = 10000 };

static BOOL CALLBACK endstray(HWND window, LPARAM)
{
    char name[16];
    if (GetClassNameA(window, name, sizeof name) && strcmp(name, "#32770") == 0)
        PostMessageA(window, WM_COMMAND, IDC_KEYESC, 0);
    return TRUE;
}

static void CALLBACK watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), endstray, 0);
}

// The side whose dialog is really opened.
static Side opens(const Opener *o, Side side)
{
    return side == SIDE_PLUGIN && o->control ? SIDE_REQUIRED : side;
}

// Painted whole, and its own paint handling run: the keypad and the
// required calls set the title at each paint, the bare dialog counts.
static int standspainted(const Opener *o, HWND dialog)
{
    if (!keypadpaintedwhole(dialog))
        return 0;
    if (opens(o, o->side) == SIDE_BARE)
        return o->paints > 0;
    char title[64];
    GetWindowTextA(dialog, title, sizeof title);
    return strcmp(title, KEYPAD_CAPTION) == 0;
}

static const char *sidename(Side side)
{
    static const char *const names[SIDES] = {"the plug-in's keypad", "the required calls' dialog",
                                             "the bare dialog"};
    return names[side];
}

static void checkdrawing(Opener *o, HWND dialog)
{
    Side side = opens(o, o->side);
    if (side == SIDE_BARE)
        return;
    char what[80], seen[80];
    snprintf(what, sizeof what, "frame of %s", sidename(side));
    if (!framedrawn(dialog, seen, sizeof seen))
        checkfail(o->checks, what, "drawn", seen);
}

static void idle(HWND dialog, void *context)
{
    double t = benchnow();
    Opener *o = (Opener *)context;
    o->idles++;
    if (o->opened != NULL || !standspainted(o, dialog))
        return;
    o->shownat = t;
    o->opened = dialog;
    o->idlesshown = o->idles;
    if (o->checkdrawing)
        checkdrawing(o, dialog);
    if (o->painted)
        o->painted(dialog, o->side, o->paintedcontext);
    // ESC ends all three.
    PostMessageA(dialog, WM_COMMAND, IDC_KEYESC, 0);
}

void openerstart(Opener *opener, Checks *checks, const Library *plugin, HWND owner, int control)
{
    memset(opener, 0, sizeof *opener);
    opener->checks = checks;
    opener->plugin = plugin;
    opener->owner = owner;
    opener->control = control;
    owneronidle(idle, opener);
}

void openerstop(Opener *)
{
    owneronidle(NULL, NULL);
}

int openside(Opener *o, Side side, Opening *opening)
{
    o->side = side;
    o->idles = 0;
    o->paints = 0;
    o->opened = NULL;
    Side real = opens(o, side);
    FMHandle parameter = hostnewtext(""), result = hostnewtext("HOST");
    if (parameter == NULL || result == NULL) {
        checkfail(o->checks, "the host's handles", "two made", "none");
        return 0;
    }
    FMExternCallStruct record;
    fillrecord(&record, o->plugin, kFMCallExternal, kFnNumpad, parameter, result);
    HINSTANCE module = o->plugin->module;
    UINT_PTR timer = SetTimer(NULL, 0, WATCHDOG_MS, watchdog);
    double start = benchnow();
    if (real == SIDE_PLUGIN)
        o->plugin->entry(&record);
    else if (real == SIDE_REQUIRED)
        DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_NUMPAD), o->owner, requiredproc, 0);
    else
        DialogBoxParamA(module, MAKEINTRESOURCEA(IDD_NUMPAD), o->owner, bareproc,
                        (LPARAM)&o->paints);
    double end = benchnow();
    KillTimer(NULL, timer);
    char answer[1100];
    hostcontent(result, answer, sizeof answer);
    hostfreehandle(parameter);
    hostfreehandle(result);
    if (o->opened == NULL) {
        char seen[80];
        snprintf(seen, sizeof seen, "ended unpainted after %d idle messages", o->idles);
        checkfail(o->checks, sidename(real), "shown and painted", seen);
        return 0;
    }
    if (real == SIDE_PLUGIN && strcmp(answer, "") != 0)
        checkfail(o->checks, "Kvan_Numpad answer after ESC", "", answer);
    opening->shown = o->shownat - start;
    opening->cycle = end - start;
    return 1;
}

int openwarm(Opener *o)
{
    o->checkdrawing = 1;
    Opening ignored;
    int ok = 1;
    for (int side = 0; side < SIDES && ok; side++)
        ok = openside(o, (Side)side, &ignored);
    o->checkdrawing = 0;
    return ok;
}

Side sideinturn(int round, int k)
{
    return (Side)((round + k) % SIDES);
}

void benchopenings(Table *table, Opener *o, int rounds)
{
    Row *rows[4] = {
        newrow(table, "keypad: call to painted / required calls", "us", 1.03),
        newrow(table, "  / bare dialog (what the platform's calls cost)", "us", 0),
        newrow(table, "keypad: open-to-close cycle / required calls", "us", 1.03),
        newrow(table, "  / bare dialog (what the platform's calls cost)", "us", 0),
    };
    if (!openwarm(o))
        return;
    double start = benchnow();
    int round = 0, idles = 0;
    for (;; round++) {
        if (rounds >= 0 ? round >= rounds : round >= OPENINGS_MOST)
            break;
        if (rounds < 0 && round >= OPENINGS_LEAST && round % OPENINGS_BETWEEN_LOOKS == 0 &&
            precise(table, rows, 4, BENCH_PRECISION))
            break;
        Opening got[SIDES];
        for (int k = 0; k < SIDES; k++) {
            Side side = sideinturn(round, k);
            if (!openside(o, side, &got[side]))
                return;
            if (side == SIDE_PLUGIN)
                idles += o->idlesshown;
        }
        addpair(rows[0], got[SIDE_PLUGIN].shown / 1000, got[SIDE_REQUIRED].shown / 1000);
        addpair(rows[1], got[SIDE_PLUGIN].shown / 1000, got[SIDE_BARE].shown / 1000);
        addpair(rows[2], got[SIDE_PLUGIN].cycle / 1000, got[SIDE_REQUIRED].cycle / 1000);
        addpair(rows[3], got[SIDE_PLUGIN].cycle / 1000, got[SIDE_BARE].cycle / 1000);
    }
    if (round > 0)
        printf("%d rounds of three openings in %.1f s; the keypad stood painted at the owner's "
               "idle message %.1f on average\n",
               round, (benchnow() - start) / 1e9, (double)idles / round);
}
