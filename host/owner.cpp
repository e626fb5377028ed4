#include "owner.h"

#include <string.h>

static HWND owner;
static OwnerIdleProc idleproc;
static void *idlecontext;

static LRESULT CALLBACK ownerproc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A dialog's modal loop sends this with MSGF_DIALOGBOX and the dialog
    // each time its queue runs empty.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && idleproc)
        idleproc((HWND)lParam, idlecontext);
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND owneropen(const char *title, int width, int height)
{
    if (owner != NULL)
        return owner;
    static ATOM registered;
    HINSTANCE instance = GetModuleHandleA(NULL);
    if (registered == 0) {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = ownerproc;
        wc.hInstance = instance;
        wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
        wc.lpszClassName = "KeyvaneHostOwner";
        registered = RegisterClassA(&wc);
    }
    owner = CreateWindowA("KeyvaneHostOwner", title, WS_OVERLAPPEDWINDOW, 40, 40, width, height,
                          NULL, NULL, instance, NULL);
    return owner;
}

HWND ownerwindow(void)
{
    return owneropen("Keyvane host", 400, 300);
}

int owneractivate(void)
{
    HWND window = ownerwindow();
    ShowWindow(window, SW_SHOW);
    SetForegroundWindow(window);
    SetActiveWindow(window);
    return GetActiveWindow() == window;
}

void ownerclose(void)
{
    if (owner != NULL)
        DestroyWindow(owner);
    owner = NULL;
}

void owneronidle(OwnerIdleProc idle, void *context)
{
    idleproc = idle;
    idlecontext = context;
}
