#include "keypaddriver.h"

#include <string.h>

#include "resource.h"

// A driven call in progress. The innermost is last on the stack; only it
// is driven, the outer ones wait in the step that made the nested call.
struct Driven {
    KeypadRun *run;
    const KeypadScript *script;
    DWORD start;
    int windowsbefore;
    int dialogsbefore;
    int done; // the script is over; the driver only waits for the call to return
    int busy; // inside one of its steps
};

enum { MAX_DEPTH = 8, MAX_STRAYS = 16 };

static Driven *stack[MAX_DEPTH];
static int depth;
static HHOOK createhook;
static HHOOK openinghook;
static UINT_PTR timer;
static int windowscreated;
static int dialogscreated;
static HWND strays[MAX_STRAYS];
static int straycount;

static int isdialog(HWND window)
{
    char name[16];
    return GetClassNameA(window, name, sizeof name) > 0 && strcmp(name, "#32770") == 0;
}

static Driven *innermost(void)
{
    return depth > 0 ? stack[depth - 1] : NULL;
}

static void addstray(HWND window)
{
    if (straycount < MAX_STRAYS)
        strays[straycount] = window;
    straycount++;
}

static LRESULT CALLBACK watchcreation(int code, WPARAM wParam, LPARAM lParam)
{
    HWND window = (HWND)wParam;
    if (code == HCBT_CREATEWND) {
        windowscreated++;
        if (isdialog(window)) {
            dialogscreated++;
            Driven *d = innermost();
            if (d && d->run->keypad == NULL)
                d->run->keypad = window;
            else
                addstray(window);
        }
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

static LRESULT CALLBACK watchopening(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPRETSTRUCT *sent = (const CWPRETSTRUCT *)lParam;
    Driven *d = innermost();
    if (code == HC_ACTION && d && sent->message == WM_INITDIALOG && sent->hwnd == d->run->keypad &&
        !d->run->opened) {
        d->run->opened = 1;
        GetWindowTextA(sent->hwnd, d->run->openedtitle, sizeof d->run->openedtitle);
    }
    return CallNextHookEx(NULL, code, wParam, lParam);
}

static BOOL CALLBACK enddialog(HWND window, LPARAM)
{
    if (isdialog(window))
        EndDialog(window, 1);
    return TRUE;
}

static int tickms(const Driven *d)
{
    return d->script->tickms > 0 ? d->script->tickms : KEYPAD_TICK_MS;
}

static int overtime(const Driven *d)
{
    int limit = d->script->limitms == 0 ? KEYPAD_LIMIT_MS : d->script->limitms;
    return limit > 0 && GetTickCount() - d->start >= (DWORD)limit;
}

// Ends a keypad whose script is over: through its ESC key first, and as a
// dialog when that does not end it.
static void endkeypad(KeypadRun *run)
{
    HWND keypad = run->keypad;
    if (!IsWindowVisible(keypad)) {
        run->ending = KEYPAD_ENDED_BY_SCRIPT;
        return;
    }
    SendMessageA(keypad, WM_COMMAND, IDC_KEYESC, 0);
    if (!IsWindowVisible(keypad)) {
        run->ending = KEYPAD_ENDED_BY_ESC;
        return;
    }
    EndDialog(keypad, 1);
    run->ending = KEYPAD_ENDED_BY_FORCE;
}

static void drive(Driven *d)
{
    KeypadRun *run = d->run;
    const KeypadScript *script = d->script;
    HWND keypad = run->keypad;
    if (keypad == NULL || !IsWindow(keypad))
        return;
    if (!run->painted) {
        if (!keypadpaintedwhole(keypad))
            return;
        run->painted = 1;
        if (script->painted)
            script->painted(keypad, script->context);
    }
    if (!IsWindowVisible(keypad)) {
        d->done = 1;
        run->ending = KEYPAD_ENDED_MIDWAY;
        return;
    }
    if (script->step && script->step(keypad, run->steps++, script->context))
        return;
    d->done = 1;
    endkeypad(run);
}

static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD)
{
    // A dialog that no driven call asked for would hold up the one that did.
    for (int i = 0; i < straycount && i < MAX_STRAYS; i++) {
        if (IsWindow(strays[i]))
            PostMessageA(strays[i], WM_COMMAND, IDC_KEYESC, 0);
    }
    for (int i = 0; i < depth; i++) {
        Driven *d = stack[i];
        if (d->run->ending != KEYPAD_ENDED_BY_WATCHDOG && overtime(d)) {
            d->run->ending = KEYPAD_ENDED_BY_WATCHDOG;
            d->done = 1;
            EnumThreadWindows(GetCurrentThreadId(), enddialog, 0);
        }
    }
    Driven *d = innermost();
    if (d == NULL || d->busy || d->done)
        return;
    d->busy = 1;
    drive(d);
    d->busy = 0;
}

void keypaddrive(KeypadRun *run, const KeypadScript *script, void (*call)(void *callcontext),
                 void *callcontext)
{
    static const KeypadScript noscript = {NULL, NULL, NULL, 0, 0};
    memset(run, 0, sizeof *run);
    run->ending = KEYPAD_NEVER_SHOWN;
    Driven d;
    memset(&d, 0, sizeof d);
    d.run = run;
    d.script = script ? script : &noscript;
    d.start = GetTickCount();
    d.windowsbefore = windowscreated;
    d.dialogsbefore = dialogscreated;
    if (depth == MAX_DEPTH) {
        // Deeper than any test goes: made undriven, and said so by the run.
        call(callcontext);
        return;
    }
    DWORD thread = GetCurrentThreadId();
    if (depth == 0) {
        createhook = SetWindowsHookExA(WH_CBT, watchcreation, NULL, thread);
        openinghook = SetWindowsHookExA(WH_CALLWNDPROCRET, watchopening, NULL, thread);
        timer = SetTimer(NULL, 0, (UINT)tickms(&d), tick);
    } else {
        SetTimer(NULL, timer, (UINT)tickms(&d), tick);
    }
    stack[depth++] = &d;
    call(callcontext);
    depth--;
    // A keypad that ended while its script still asked for steps ends the
    // call before the next tick can see it.
    if (run->painted && run->ending == KEYPAD_NEVER_SHOWN)
        run->ending = KEYPAD_ENDED_MIDWAY;
    run->windows = windowscreated - d.windowsbefore;
    run->dialogs = dialogscreated - d.dialogsbefore;
    if (depth == 0) {
        KillTimer(NULL, timer);
        timer = 0;
        UnhookWindowsHookEx(openinghook);
        UnhookWindowsHookEx(createhook);
    } else {
        SetTimer(NULL, timer, (UINT)tickms(innermost()), tick);
    }
}

static void callrecord(void *record)
{
    hostcall((FMExternCallStruct *)record);
}

void keypaddriverecord(KeypadRun *run, const KeypadScript *script, FMExternCallStruct *record)
{
    keypaddrive(run, script, callrecord, record);
}

const char *keypadendingtext(KeypadEnding ending)
{
    switch (ending) {
    case KEYPAD_NEVER_SHOWN:
        return "the keypad never stood painted";
    case KEYPAD_ENDED_BY_SCRIPT:
        return "the script's last step ended the keypad";
    case KEYPAD_ENDED_MIDWAY:
        return "the keypad ended while its script still ran";
    case KEYPAD_ENDED_BY_ESC:
        return "the script left the keypad open; ESC ended it";
    case KEYPAD_ENDED_BY_FORCE:
        return "ESC left the keypad open; EndDialog ended it";
    case KEYPAD_ENDED_BY_WATCHDOG:
        return "the watchdog ended the keypad";
    }
    return "?";
}

struct Sending {
    const HostRequest *request;
    HostAnswer *answer;
    int sent;
};

static void callsend(void *context)
{
    Sending *s = (Sending *)context;
    s->sent = hostsend(*s->request, s->answer);
}

int keypadsend(KeypadRun *run, const KeypadScript *script, const HostRequest &request,
               HostAnswer *answer)
{
    Sending sending = {&request, answer, 0};
    keypaddrive(run, script, callsend, &sending);
    return sending.sent;
}

int keypadstrays(void)
{
    return straycount;
}

void keypadresetstrays(void)
{
    straycount = 0;
}

int keypadpress(HWND keypad, int id)
{
    HWND button = id != 0 ? GetDlgItem(keypad, id) : NULL;
    if (button == NULL)
        return 0;
    SendMessageA(button, BM_CLICK, 0, 0);
    return 1;
}

int keypadpresskeys(HWND keypad, const char *keys)
{
    for (const char *k = keys; *k; k++) {
        if (!keypadpress(keypad, keypadkeyid(*k)))
            return 0;
    }
    return 1;
}

int keypaddisplay(HWND keypad, char *text, int size)
{
    return GetDlgItemTextA(keypad, IDC_DISPLAY, text, size);
}

int keypadtitle(HWND keypad, char *text, int size)
{
    return GetWindowTextA(keypad, text, size);
}

static BOOL CALLBACK pendingpaint(HWND child, LPARAM found)
{
    if (GetUpdateRect(child, NULL, FALSE)) {
        *(int *)found = 1;
        return FALSE;
    }
    return TRUE;
}

int keypadpaintedwhole(HWND keypad)
{
    if (!IsWindowVisible(keypad) || GetUpdateRect(keypad, NULL, FALSE))
        return 0;
    int found = 0;
    EnumChildWindows(keypad, pendingpaint, (LPARAM)&found);
    return !found;
}
