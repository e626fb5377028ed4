// The DLL's entry point, in place of the C run-time's start-up code. The
// plug-in has no constructors, no thread-local data and nothing to set up
// or tear down: the host's init request does what little there is. So the
// entry does nothing and lets every load, attach and detach go ahead.
#include <windows.h>

extern "C" BOOL WINAPI DllEntry(HINSTANCE instance, DWORD reason, LPVOID reserved)
{
    (void)instance;
    (void)reason;
    (void)reserved;
    return TRUE;
}
