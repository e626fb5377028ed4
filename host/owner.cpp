/*
 * Keeps the one window that owns the keypad and passes a dialog's idle moments to a callback.
 * OwnerWindow and OwnerActivate reach the window through OwnerOpen, which makes it when there is
 * none. The callback is held apart from the window, so it may be set before the window opens and
 * outlasts OwnerClose.
 */
#include "owner.h"

#include <string.h>

static HWND owner;
static OwnerIdleProc idle_proc;
static void *idle_context;

static LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog's modal loop sends this with MSGF_DIALOGBOX and the dialog
    // each time its queue runs empty.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && idle_proc)
        idle_proc((HWND)lParam, idle_context);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND OwnerOpen(const char *title, int width, int height)
{
    if (owner != NULL)
        return owner;
    // The class outlives the window: after OwnerClose, a new window uses it without registering
    // again.
    static ATOM registered;
    HINSTANCE instance = GetModuleHandleA(NULL);
    if (registered == 0) {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = OwnerProc;
        wc.hInstance = instance;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = "KeyvaneHostOwner";
        registered = RegisterClassA(&wc);
    }
    // Without WS_VISIBLE the window stays hidden until OwnerActivate shows it.
    owner = CreateWindowA("KeyvaneHostOwner", title, WS_OVERLAPPEDWINDOW, 40, 40, width, height,
                          NULL, NULL, instance, NULL);
    return owner;
}

HWND OwnerWindow(void)
{
    return OwnerOpen("Keyvane host", 400, 300);
}

int OwnerActivate(void)
{
    HWND window = OwnerWindow();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    return GetActiveWindow() == window;
}

void OwnerClose(void)
{
    if (owner != NULL)
        DestroyWindow(owner);
    owner = NULL;
}

void OwnerOnIdle(OwnerIdleProc idle, void *context)
{
    idle_proc = idle;
    idle_context = context;
}
