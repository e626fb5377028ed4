#include "keypaddriver.h"

#include <stdio.h>
#include <string.h>

#include "keys.h"

// A driven call in progress. The innermost is last on the stack; only it
// is driven, the outer ones wait in the step that made the nested call.
struct Driven {
    KeypadRun *run;
    const KeypadScript *script;
    DWORD start;
    int windows_before;
    int dialogs_before;
    int done; // the script is over; the driver only waits for the call to return
    int busy; // inside one of its steps
};

enum { kMaxDepth = 8, kMaxStrays = 16 };

static Driven *stack[kMaxDepth];
static int depth;
static HHOOK create_hook;
static HHOOK opening_hook;
static UINT_PTR timer;
static int windows_created;
static int dialogs_created;
static HWND strays[kMaxStrays];
static int stray_count;

int IsDialog(HWND window)
{
    char name[16];
    return GetClassNameA(window, name, sizeof name) > 0 && strcmp(name, kDialogClass) == 0;
}

static Driven *Innermost(void)
{
    return depth > 0 ? stack[depth - 1] : NULL;
}

static void AddStray(HWND window)
{
    if (stray_count < kMaxStrays)
        strays[stray_count] = window;
    stray_count++;
}

static LRESULT CALLBACK WatchCreation(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = (HWND)wParam;
    if (code == HCBT_CREATEWND) {
        windows_created++;
        if (IsDialog(window)) {
            dialogs_created++;
            Driven *d = Innermost();
            if (d && d->run->keypad == NULL)
                d->run->keypad = window;
            else
                AddStray(window);
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

static LRESULT CALLBACK WatchOpening(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT *sent = (const CWPRETSTRUCT *)lParam;
    Driven *d = Innermost();
    if (code == HC_ACTION && d && sent->message == WM_INITDIALOG && sent->hwnd == d->run->keypad &&
        !d->run->opened) {
        d->run->opened = 1;
        char title[kKeypadTitleSize];
        if (KeypadTitle(sent->hwnd, title, sizeof title) >= 0)
            memcpy(d->run->opened_title, title, sizeof title);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

static BOOL CALLBACK EndKeypadDialog(HWND window, LPARAM)
{
    if (IsDialog(window))
        EndDialog(window, 1);
    return TRUE;
}

static int TickMs(const Driven *d)
{
    return d->script->tick_ms > 0 ? d->script->tick_ms : kKeypadTickMs;
}

static int Overtime(const Driven *d)
{
    int limit = d->script->limit_ms == 0 ? kKeypadLimitMs : d->script->limit_ms;
    return limit > 0 && GetTickCount() - d->start >= (DWORD)limit;
}

// Ends a keypad whose script is over: through its ESC key first, and as a
// dialog when that does not end it.
static void EndKeypad(KeypadRun *run)
{
    HWND keypad = run->keypad;
    if (!IsWindowVisible(keypad)) {
        run->ending = kKeypadEndedByScript;
        return;
    }
    SendMessageA(keypad, WM_COMMAND, kKeyEsc, 0);
    if (!IsWindowVisible(keypad)) {
        run->ending = kKeypadEndedByEsc;
        return;
    }
    EndDialog(keypad, 1);
    run->ending = kKeypadEndedByForce;
}

static void Drive(Driven *d)
{
    KeypadRun *run = d->run;
    const KeypadScript *script = d->script;
    HWND keypad = run->keypad;
    if (keypad == NULL || !IsWindow(keypad))
        return;
    if (!run->painted) {
        if (!KeypadPaintedWhole(keypad))
            return;
        run->painted = 1;
        if (script->painted)
            script->painted(keypad, script->context);
    }
    if (!IsWindowVisible(keypad)) {
        d->done = 1;
        run->ending = kKeypadEndedMidway;
        return;
    }
    if (script->step && script->step(keypad, run->steps++, script->context))
        return;
    d->done = 1;
    EndKeypad(run);
}

static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    // A dialog that no driven call asked for would hold up the one that did.
    for (int i = 0; i < stray_count && i < kMaxStrays; i++) {
        if (IsWindow(strays[i]))
            PostMessageA(strays[i], WM_COMMAND, kKeyEsc, 0);
    }
    for (int i = 0; i < depth; i++) {
        Driven *d = stack[i];
        if (d->run->ending != kKeypadEndedAtLimit && Overtime(d)) {
            d->run->ending = kKeypadEndedAtLimit;
            d->done = 1;
            EnumThreadWindows(GetCurrentThreadId(), EndKeypadDialog, 0);
        }
    }
    Driven *d = Innermost();
    if (d == NULL || d->busy || d->done)
        return;
    d->busy = 1;
    Drive(d);
    d->busy = 0;
}

// Makes call(call_context), a request that may open the keypad, with the
// hooks and the timer in place, and fills run.
static void DriveKeypad(KeypadRun *run, const KeypadScript *script,
                        void (*call)(void *call_context), void *call_context)
{
    static const KeypadScript kNoScript = {NULL, NULL, NULL, 0, 0};
    memset(run, 0, sizeof *run);
    run->ending = kKeypadNeverPainted;
    snprintf(run->opened_title, sizeof run->opened_title, "%s", kKeypadNotRead);
    Driven d;
    memset(&d, 0, sizeof d);
    d.run = run;
    d.script = script ? script : &kNoScript;
    d.start = GetTickCount();
    d.windows_before = windows_created;
    d.dialogs_before = dialogs_created;
    if (depth == kMaxDepth) {
        // Deeper than any test goes: made undriven, and said so by the run.
        call(call_context);
        return;
    }
    DWORD thread = GetCurrentThreadId();
    if (depth == 0) {
        create_hook = SetWindowsHookExA(WH_CBT, WatchCreation, NULL, thread);
        opening_hook = SetWindowsHookExA(WH_CALLWNDPROCRET, WatchOpening, NULL, thread);
        timer = SetTimer(NULL, 0, (UINT)TickMs(&d), Tick);
    } else {
        SetTimer(NULL, timer, (UINT)TickMs(&d), Tick);
    }
    stack[depth++] = &d;
    call(call_context);
    depth--;
    // A keypad that ended while its script still asked for steps ends the
    // call before the next tick can see it.
    if (run->painted && run->ending == kKeypadNeverPainted)
        run->ending = kKeypadEndedMidway;
    run->windows = windows_created - d.windows_before;
    run->dialogs = dialogs_created - d.dialogs_before;
    if (depth == 0) {
        KillTimer(NULL, timer);
        timer = 0;
        UnhookWindowsHookEx(opening_hook);
        UnhookWindowsHookEx(create_hook);
    } else {
        SetTimer(NULL, timer, (UINT)TickMs(Innermost()), Tick);
    }
}

const char *KeypadEndingText(KeypadEnding ending)
{
    switch (ending) {
    case kKeypadNeverPainted:
        return "the keypad never stood painted";
    case kKeypadEndedByScript:
        return "the script's last step ended the keypad";
    case kKeypadEndedMidway:
        return "the keypad ended while its script still ran";
    case kKeypadEndedByEsc:
        return "the script left the keypad open; ESC ended it";
    case kKeypadEndedByForce:
        return "ESC left the keypad open; EndDialog ended it";
    case kKeypadEndedAtLimit:
        return "the driver's limit ended the keypad";
    }
    return "?";
}

struct Sending {
    const HostRequest *request;
    HostAnswer *answer;
    FMExternCallStruct *record;
    int sent;
};

static void CallSend(void *context)
{
    Sending *s = (Sending *)context;
    s->sent = HostSend(*s->request, s->answer, s->record);
}

int KeypadSend(KeypadRun *run, const KeypadScript *script, const HostRequest &request,
               HostAnswer *answer, FMExternCallStruct *record)
{
    Sending sending = {&request, answer, record, 0};
    DriveKeypad(run, script, CallSend, &sending);
    return sending.sent;
}

int KeypadStrays(void)
{
    return stray_count;
}

void KeypadResetStrays(void)
{
    stray_count = 0;
}

int KeypadPress(HWND keypad, int id)
{
    HWND button = id != 0 ? GetDlgItem(keypad, id) : NULL;
    if (button == NULL)
        return 0;
    SendMessageA(button, BM_CLICK, 0, 0);
    return 1;
}

const char kKeypadNotRead[] = "(not read)";

// The last error as a read leaves it when it sets none.
static const DWORD kUntouched = 0xdeadbeef;

// GetWindowTextA answers 0 both for an empty text and for a failure, and
// GetDlgItemTextA even for a control that is not there, so the window must
// exist, and a read that leaves an error or a buffer it did not terminate
// at its answer is a failure.
static int ReadText(HWND window, char *text, int size)
{
    if (size <= 0)
        return -1;
    text[0] = '\0';
    // A NULL window reads as some other window's text.
    if (window == NULL || !IsWindow(window))
        return -1;
    memset(text, '?', (size_t)size - 1);
    text[size - 1] = '\0';
    SetLastError(kUntouched);
    int n = GetWindowTextA(window, text, size);
    DWORD error = GetLastError();
    if (n < 0 || n >= size || text[n] != '\0' || (n == 0 && error != kUntouched && error != 0)) {
        text[0] = '\0';
        return -1;
    }
    return n;
}

int KeypadDisplay(HWND keypad, char *text, int size)
{
    return ReadText(keypad ? GetDlgItem(keypad, kDisplay) : NULL, text, size);
}

int KeypadTitle(HWND keypad, char *text, int size)
{
    return ReadText(keypad, text, size);
}

static BOOL CALLBACK PendingPaint(HWND child, LPARAM found)
{
    if (GetUpdateRect(child, NULL, FALSE)) {
        *(int *)found = 1;
        return FALSE;
    }
    return TRUE;
}

int KeypadPaintedWhole(HWND keypad)
{
    if (!IsWindowVisible(keypad) || GetUpdateRect(keypad, NULL, FALSE))
        return 0;
    int found = 0;
    EnumChildWindows(keypad, PendingPaint, (LPARAM)&found);
    return !found;
}
