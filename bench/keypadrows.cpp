/*
 * Opens the same template three ways in rotation and times each opening to painted and to closed.
 * OpenSide resets the Opener's fields for one opening and then blocks in a modal call. Meanwhile
 * the owner's idle messages run Idle, which notes when the dialog stands painted, runs the painted
 * hook and posts the ESC that lets the call return. OpenSide then turns the times left in the
 * Opener into an Opening. OpenerStart must come first, as without its idle hook an opening would
 * have only the time limit to end it.
 */
#include "keypadrows.h"

#include <stdio.h>
#include <string.h>

#include "dialogs.h"
#include "keypaddriver.h"
#include "keys.h"
#include "owner.h"

// A dialog that never stands painted would hang the run: at this limit of
// one opening, every dialog of this thread is ended.
enum { kOpeningLimitMs = 10000 };

static BOOL CALLBACK EndStray(HWND window, LPARAM)
{
    // Posting lets each dialog end from its own message loop, and returning TRUE carries the
    // enumeration on to the next window.
    if (IsDialog(window))
        PostMessageA(window, WM_COMMAND, kKeyEsc, 0);
    return TRUE;
}

// The timer belongs to no window, so the modal loop that OpenSide is blocked in dispatches it. It
// repeats until KillTimer.
static void CALLBACK EndAtLimit(HWND, UINT, UINT_PTR, DWORD)
{
    EnumThreadWindows(GetCurrentThreadId(), EndStray, 0);
}

// The side whose dialog is really opened.
static Side Opens(const Opener *o, Side side)
{
    return side == kSidePlugin && o->control ? kSideRequired : side;
}

// Painted whole, and its own paint handling run: the keypad and the
// required calls set the title at each paint, the bare dialog counts.
static int StandsPainted(const Opener *o, HWND dialog)
{
    if (!KeypadPaintedWhole(dialog))
        return 0;
    if (Opens(o, o->side) == kSideBare)
        return o->paints > 0;
    char title[64];
    GetWindowTextA(dialog, title, sizeof title);
    return strcmp(title, kKeypadCaption) == 0;
}

static const char *SideName(Side side)
{
    static const char *const kNames[kSides] = {"the plug-in's keypad", "the required calls' dialog",
                                               "the bare dialog"};
    return kNames[side];
}

static void CheckDrawing(Opener *o, HWND dialog)
{
    Side side = Opens(o, o->side);
    // BareProc draws no bevel, so there is nothing to probe.
    if (side == kSideBare)
        return;
    char what[80], seen[80];
    snprintf(what, sizeof what, "bevel of %s", SideName(side));
    if (!BevelDrawn(dialog, seen, sizeof seen))
        CheckFail(o->checks, what, "drawn", seen);
}

static void Idle(HWND dialog, void *context)
{
    // Read before anything else, so that the cost of the checks below stays out of painted_at.
    double t = BenchNow();
    Opener *o = (Opener *)context;
    o->idles++;
    // A set opened works as a latch: the first idle message that finds the dialog painted does the
    // work, and later ones only add to idles. It is set before the hook runs, so an idle message
    // during the hook does not start it again.
    if (o->opened != NULL || !StandsPainted(o, dialog))
        return;
    o->painted_at = t;
    o->opened = dialog;
    o->idles_painted = o->idles;
    if (o->check_drawing)
        CheckDrawing(o, dialog);
    // The hook's time falls within the cycle but not within the time to painted.
    if (o->painted)
        o->painted(dialog, o->side, o->painted_context);
    // ESC ends all three.
    PostMessageA(dialog, WM_COMMAND, kKeyEsc, 0);
}

void OpenerStart(Opener *opener, Checks *checks, const Library *plugin, HWND owner, int control)
{
    // This also clears the painted hook. The opener's address stays registered until OpenerStop,
    // so it must live that long.
    memset(opener, 0, sizeof *opener);
    opener->checks = checks;
    opener->plugin = plugin;
    opener->owner = owner;
    opener->control = control;
    OwnerOnIdle(Idle, opener);
}

void OpenerStop(Opener *)
{
    OwnerOnIdle(NULL, NULL);
}

int OpenSide(Opener *o, Side side, Opening *opening)
{
    // The side asked for is stored, not the real one: in a control run the hook still files its
    // figures under the plug-in.
    o->side = side;
    o->idles = 0;
    o->paints = 0;
    o->opened = NULL;
    Side real = Opens(o, side);
    // The result starts as "HOST", so a plug-in call that leaves it untouched fails the check for
    // an empty answer below.
    FMHandle parameter = HostNewText(""), result = HostNewText("HOST");
    if (parameter == NULL || result == NULL) {
        CheckFail(o->checks, "the host's handles", "two made", "none");
        return 0;
    }
    FMExternCallStruct record;
    BenchRecord(&record, o->plugin, kFMCallExternal, (uint32_t)HostFunctionIndex("Kvan_Numpad"),
                parameter, result);
    HINSTANCE module = o->plugin->module;
    // The handles, the record and the timer are all made before the clock starts, so no side's
    // time includes them.
    UINT_PTR timer = SetTimer(NULL, 0, kOpeningLimitMs, EndAtLimit);
    double start = BenchNow();
    if (real == kSidePlugin)
        o->plugin->entry(&record);
    else if (real == kSideRequired)
        DialogBoxParamA(module, MAKEINTRESOURCEA(kKeypadDialog), o->owner, RequiredProc, 0);
    else
        DialogBoxParamA(module, MAKEINTRESOURCEA(kKeypadDialog), o->owner, BareProc,
                        (LPARAM)&o->paints);
    double end = BenchNow();
    KillTimer(NULL, timer);
    char answer[kAnswerSize];
    HostContent(result, answer, sizeof answer);
    HostFreeHandle(parameter);
    HostFreeHandle(result);
    // Covers both a dialog that could not be created and one that the time limit ended.
    if (o->opened == NULL) {
        char seen[80];
        snprintf(seen, sizeof seen, "ended unpainted after %d idle messages", o->idles);
        CheckFail(o->checks, SideName(real), "standing painted", seen);
        return 0;
    }
    if (real == kSidePlugin && strcmp(answer, "") != 0)
        CheckFail(o->checks, "Kvan_Numpad answer after ESC", "", answer);
    opening->painted = o->painted_at - start;
    opening->cycle = end - start;
    return 1;
}

int OpenWarm(Opener *o)
{
    o->check_drawing = 1;
    Opening ignored;
    int ok = 1;
    for (int side = 0; side < kSides && ok; side++)
        ok = OpenSide(o, (Side)side, &ignored);
    o->check_drawing = 0;
    return ok;
}

Side SideInTurn(int round, int k)
{
    // Round 0 opens sides 0, 1, 2, round 1 opens 1, 2, 0 and round 2 opens 2, 0, 1, so over three
    // rounds each side takes each place once.
    return (Side)((round + k) % kSides);
}

void BenchOpenings(Table *table, Opener *o, int rounds)
{
    // Made before the warm-up, so that a failed warm-up still leaves the rows in the table,
    // printed without samples.
    Row *rows[4] = {
        NewRow(table, "keypad: call to painted / required calls", "us", 1.03),
        NewRow(table, "  / bare dialog (what the platform's calls cost)", "us", 0),
        NewRow(table, "keypad: open-to-close cycle / required calls", "us", 1.03),
        NewRow(table, "  / bare dialog (what the platform's calls cost)", "us", 0),
    };
    if (!OpenWarm(o))
        return;
    double start = BenchNow();
    int round = 0, idles = 0;
    for (;; round++) {
        if (rounds >= 0 ? round >= rounds : round >= kOpeningsMost)
            break;
        // With the default counts the looks come at rounds 200, 300 and so on up to 1900, and all
        // four rows must be precise at the same look.
        if (rounds < 0 && round >= kOpeningsLeast && round % kOpeningsBetweenLooks == 0 &&
            Precise(table, rows, 4, kBenchPrecision))
            break;
        Opening got[kSides];
        for (int k = 0; k < kSides; k++) {
            Side side = SideInTurn(round, k);
            // Pairs are added only after all three openings, so a failure here leaves no partial
            // round in the rows.
            if (!OpenSide(o, side, &got[side]))
                return;
            if (side == kSidePlugin)
                idles += o->idles_painted;
        }
        AddPair(rows[0], got[kSidePlugin].painted / 1000, got[kSideRequired].painted / 1000);
        AddPair(rows[1], got[kSidePlugin].painted / 1000, got[kSideBare].painted / 1000);
        AddPair(rows[2], got[kSidePlugin].cycle / 1000, got[kSideRequired].cycle / 1000);
        AddPair(rows[3], got[kSidePlugin].cycle / 1000, got[kSideBare].cycle / 1000);
    }
    if (round > 0)
        printf("%d rounds of three openings in %.1f s; the keypad stood painted at the owner's "
               "idle message %.1f on average\n",
               round, (BenchNow() - start) / 1e9, (double)idles / round);
}
