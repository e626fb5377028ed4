// The key-press rows: inside the open dialog, a digit key's click
// (BM_CLICK, focus change included) until the display shows the new text.
// The plug-in's keypad is set against the required calls' dialog and the
// bare dialog, opened in turn as the keypad rows open them. Two more rows
// tell the plug-in's share from the platform's: its click, and the key's
// WM_COMMAND sent straight to the keypad (no button, no focus), each
// against setting the text alone.
#ifndef KEYVANE_BENCH_KEYROWS_H
#define KEYVANE_BENCH_KEYROWS_H

#include "keypadrows.h"
#include "stats.h"

// Few, so that the rounds, whose presses share the moment's noise and are
// resampled together, are many.
enum { kPressesAnOpening = 10 };

// How many presses a side the key rows take by default: at least
// kPressesLeast, then until the 95% interval of the row against the
// required calls is narrower than +-kBenchPrecision, and at most
// kPressesMost. Each look comes after kPressesBetweenLooks more.
enum { kPressesLeast = 200, kPressesMost = 4000, kPressesBetweenLooks = 100 };

// presses a side (< 0: the default above), in openings of at most
// kPressesAnOpening.
void BenchKeys(Table *table, Opener *opener, int presses);

#endif
