// The modal keypad, driven from inside its own loop. Kvan_Numpad does not
// return while its keypad is open, so whoever calls it hands the driver the
// call together with a script:
//   - a WH_CBT hook learns the keypad's window as it is created and counts
//     the windows and dialogs created during the call;
//   - a WH_CALLWNDPROCRET hook keeps the title as WM_INITDIALOG left it,
//     before any paint;
//   - a thread timer, which runs inside the modal loop, waits until the
//     keypad stands on the screen painted whole, tells whoever asked
//     (KeypadScript.painted), then runs the script's steps, one a tick;
//   - when the script is done and the keypad is still open, the driver
//     presses ESC, and ends the dialog itself if ESC does not;
//   - once the driver's limit for one keypad (KeypadScript.limit_ms) has
//     passed, it ends every dialog of the thread, so that a keypad that
//     cannot be ended fails a check instead of hanging the run.
// Driven calls nest: a step may make another driven call, and the timer
// then drives the innermost keypad until it ends.
// A call whose keypad never stood painted ends as kKeypadNeverPainted: whoever
// makes a call says which ending it must have, and only a call that must not
// open the keypad may end so.
#ifndef KEYVANE_KEYPADDRIVER_H
#define KEYVANE_KEYPADDRIVER_H

#include <windows.h>

#include "fmextern.h"
#include "fmhost.h"
#include "keys.h"

#ifndef KV_KEYPAD_LIMIT_S
#error "KV_KEYPAD_LIMIT_S: the driver's time limit for one keypad, in seconds"
#endif

// One step of a script, run on a timer tick while the keypad is open, with
// the number of steps run before it. Answers 1 to be called again at the
// next tick, 0 when the script is done.
typedef int (*KeypadStep)(HWND keypad, int step, void *context);

// Called once, the first time the keypad stands on the screen painted
// whole, before the first step.
typedef void (*KeypadNotice)(HWND keypad, void *context);

struct KeypadScript {
    KeypadStep step;      // NULL: no steps, the keypad is ended with ESC
    KeypadNotice painted; // NULL, or told when the keypad first stands painted
    void *context;        // handed to both
    int tick_ms;          // the timer's period; 0 gives kKeypadTickMs
    int limit_ms;         // the driver's limit; 0 gives kKeypadLimitMs, < 0 none
};

enum {
    kKeypadTickMs = 10,
    // Far more than any script needs, even on a loaded machine: only a
    // keypad that cannot be ended meets it. KV_KEYPAD_LIMIT_S comes from
    // host/CMakeLists.txt, below the test programs' watchdog's limit.
    kKeypadLimitMs = KV_KEYPAD_LIMIT_S * 1000,
    kKeypadTitleSize = kAnswerSize
};

// How the keypad of a driven call ended.
enum KeypadEnding {
    kKeypadNeverPainted,  // the call returned without the keypad standing painted
    kKeypadEndedByScript, // the script's own keys ended it, on its last step
    kKeypadEndedMidway,   // it ended while the script still asked for steps
                          // (a person's click, or a step that ended it early)
    kKeypadEndedByEsc,    // the script left it open; the driver's ESC ended it
    kKeypadEndedByForce,  // ESC left it open too; the driver ended the dialog
    kKeypadEndedAtLimit   // the driver's limit passed with the keypad still open
};

// The ending in words, for messages.
const char *KeypadEndingText(KeypadEnding ending);

// What the driver saw of one call.
struct KeypadRun {
    HWND keypad;                         // the first dialog created during the call
    int windows;                         // windows created during the call, nested calls included
    int dialogs;                         // dialogs created during the call, nested calls included
    int opened;                          // the keypad's WM_INITDIALOG was handled
    char opened_title[kKeypadTitleSize]; // its title as the opening left it, else kKeypadNotRead
    int painted;                         // it stood on the screen painted whole
    int steps;                           // script steps run
    KeypadEnding ending;
};

// HostSend with the keypad driven, the one way a test, the soak and the
// demo reach the keypad: for Kvan_Numpad, and for any request that might
// open a keypad, in a guarded record when one is given. Gives what
// HostSend gives.
int KeypadSend(KeypadRun *run, const KeypadScript *script, const HostRequest &request,
               HostAnswer *answer, FMExternCallStruct *record = NULL);

// Dialogs created while the innermost driven call already had its keypad:
// each is ended with ESC at the next tick. Counted since the last reset.
int KeypadStrays(void);
void KeypadResetStrays(void);

// Presses the key with this id as a user's click does (BM_CLICK: the focus
// moves to the button). 0 when the keypad has no such key.
int KeypadPress(HWND keypad, int id);

// 1 when the window is of the platform's dialog class (kDialogClass), as
// the keypad is.
int IsDialog(HWND window);

// The display's text and the window's title, NUL-terminated; their
// lengths. -1 when there is no such window or control, or the read failed
// (a read that fails answers 0 as an empty text does): text is then empty.
int KeypadDisplay(HWND keypad, char *text, int size);
int KeypadTitle(HWND keypad, char *text, int size);

// What stands in a text that was never read, for messages: no text the
// keypad shows looks like it.
extern const char kKeypadNotRead[];

// The keypad is visible and nothing is left to paint in it or in any of
// its controls.
int KeypadPaintedWhole(HWND keypad);

#endif
