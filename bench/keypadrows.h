// The keypad rows: the plug-in's keypad opened by Kvan_Numpad, set against
// the same template opened with the required calls and as the bare dialog
// (see dialogs.h). The three are opened in turn, in an order that rotates,
// and each opening is timed from the call to the dialog standing painted
// whole, and to its return, closed again.
//
// The opening is driven from the owner's WM_ENTERIDLE, which the modal
// loop sends each time its queue runs empty: the dialog is seen painted the
// moment it is, where the keypad driver's thread timer would see it only at
// its next tick (10 ms, a large share of an opening).
#ifndef KEYVANE_BENCH_KEYPADROWS_H
#define KEYVANE_BENCH_KEYPADROWS_H

#include <windows.h>

#include "benchhost.h"
#include "stats.h"

enum Side { kSidePlugin, kSideRequired, kSideBare, kSides };

// What is done once the dialog stands painted, before ESC ends it.
typedef void (*PaintedProc)(HWND dialog, Side side, void *context);

// The openings of one run and what the owner saw of the one in progress.
struct Opener {
    Checks *checks;
    const Library *plugin;
    HWND owner;
    // With --control the plug-in's side is the required calls' dialog too,
    // so that the ratios against it show the method's own bias, which
    // should be none.
    int control;

    Side side;
    PaintedProc painted; // NULL: the dialog is closed at once
    void *painted_context;
    int check_drawing; // check the bevel and title too (untimed openings)
    int idles;         // WM_ENTERIDLE messages during this opening
    int idles_painted; // the idle message that saw it painted
    double painted_at;
    HWND opened; // the dialog, once it stood painted
    int paints;  // the bare dialog's paint messages
};

// The owner must be open and active; the plug-in initialised and given
// kKeypadCaption as its caption.
void OpenerStart(Opener *opener, Checks *checks, const Library *plugin, HWND owner, int control);
void OpenerStop(Opener *opener);

struct Opening {
    double painted; // from the call to the dialog standing painted, ns
    double cycle;   // from the call to its return, ns
};

// Opens one side, runs the painted step, ends it with ESC. 0 (and a failed
// check) when it never stood painted or the plug-in's answer is wrong.
int OpenSide(Opener *opener, Side side, Opening *o);

// Opens each side once untimed, checking the drawing of the plug-in's
// keypad and of the required calls' dialog; this also loads fonts and
// classes for all of them. 0 when a side failed.
int OpenWarm(Opener *opener);

// The side opened k-th (0..kSides-1) in the round-th round.
Side SideInTurn(int round, int k);

// The 95% interval that the keypad and key rows are taken until by default:
// narrow enough to tell a ratio of 1.03 from one of 0.99 or 1.07.
const double kBenchPrecision = 0.02;

// How many rounds the opening rows take by default: at least
// kOpeningsLeast, then until the 95% interval of every opening row is
// narrower than +-kBenchPrecision, and at most kOpeningsMost.
enum { kOpeningsLeast = 200, kOpeningsMost = 2000, kOpeningsBetweenLooks = 100 };

// Four rows: call to painted and the cycle, each against the required
// calls (goal) and against the bare dialog. rounds < 0: the default above.
void BenchOpenings(Table *table, Opener *opener, int rounds);

#endif
