// Entry point of every Windows test program: catches faults that wine would
// swallow inside a window procedure, loads the plug-in once and runs the
// tests under a watchdog.
//
// The keypad driver's own time limit works only while a message loop runs;
// a call that loops or deadlocks anywhere else would hang the program until
// CTest's time-out, with no word of what hung. So a thread of the harness's
// own, the watchdog, checks every second how long the test that is running
// has taken; past its limit it prints which test was running and ends the
// process, which TerminateProcess does whatever the main thread is stuck
// in. The keypad driver's limit is below it and CTest's TIMEOUT above, so
// the smallest limit that holds a hang names it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "fmhost.h"

// KV_WATCHDOG_S, the longest one test, or the program between tests, may
// run in seconds (tests/win/CMakeLists.txt); KEYVANE_TEST_LIMIT_S in the
// environment sets another (0: no limit), as scripts/soak.sh does for its
// long soak. The whole program's limit is CTest's TIMEOUT.
#ifndef KV_WATCHDOG_S
#error "KV_WATCHDOG_S: the time limit of one test, in seconds"
#endif

namespace {

// The exit code of a program the watchdog ended (a fault ends it with 3).
const UINT kWatchdogExitCode = 4;
const DWORD kWatchdogPeriodMs = 1000;

// What the watchdog watches: the stage the program is in (a test's full
// name while it runs, else what the program is doing) and since when.
CRITICAL_SECTION watched_lock;
char watched_stage[512];
bool watched_is_test;
DWORD watched_since;

void Watch(const char *stage, bool is_test)
{
    EnterCriticalSection(&watched_lock);
    snprintf(watched_stage, sizeof watched_stage, "%s", stage);
    watched_is_test = is_test;
    watched_since = GetTickCount();
    LeaveCriticalSection(&watched_lock);
}

// Written with WriteFile rather than stdio: the main thread may be stuck
// holding the C run-time's lock on a stream.
void WriteLine(DWORD which, const char *line)
{
    HANDLE handle = GetStdHandle(which);
    if (handle == NULL || handle == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(handle, line, (DWORD)strlen(line), &written, NULL);
    FlushFileBuffers(handle);
}

struct WatchdogStart {
    DWORD limit_ms; // one stage's limit, 0 for none
    HANDLE running; // set once the thread runs its own code
};

DWORD WINAPI Watchdog(void *context)
{
    WatchdogStart *start = static_cast<WatchdogStart *>(context);
    const DWORD limit_ms = start->limit_ms;
    SetEvent(start->running);
    for (;;) {
        Sleep(kWatchdogPeriodMs);
        char line[800];
        EnterCriticalSection(&watched_lock);
        const DWORD now = GetTickCount();
        const DWORD ran_ms = now - watched_since;
        const bool expired = ran_ms > limit_ms;
        if (expired && watched_is_test) {
            snprintf(line, sizeof line,
                     "watchdog: %s still running after %lu s; ending the program\n", watched_stage,
                     (unsigned long)(ran_ms / 1000));
        } else if (expired) {
            snprintf(line, sizeof line,
                     "watchdog: no test ran for %lu s (%s); ending the program\n",
                     (unsigned long)(ran_ms / 1000), watched_stage);
        }
        LeaveCriticalSection(&watched_lock);
        if (expired) {
            WriteLine(STD_OUTPUT_HANDLE, line);
            WriteLine(STD_ERROR_HANDLE, line);
            TerminateProcess(GetCurrentProcess(), kWatchdogExitCode);
        }
    }
}

// Tells the watchdog which test runs, and, between tests, after which one.
class WatchedTests : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &test) override
    {
        Watch(FullName(test).c_str(), true);
    }
    void OnTestEnd(const testing::TestInfo &test) override
    {
        Watch(("after " + FullName(test)).c_str(), false);
    }
    static std::string FullName(const testing::TestInfo &test)
    {
        return std::string(test.test_suite_name()) + "." + test.name();
    }
};

// Starts the watchdog and waits until its thread runs: a new thread's
// start-up takes the loader's lock, which a plug-in stuck in its DLL entry
// would hold for ever.
bool StartWatchdog(DWORD limit_ms)
{
    static WatchdogStart start;
    start.limit_ms = limit_ms;
    start.running = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE thread = start.running ? CreateThread(NULL, 0, Watchdog, &start, 0, NULL) : NULL;
    if (thread == NULL) {
        fprintf(stderr, "cannot start the watchdog thread: error %lu\n",
                (unsigned long)GetLastError());
        return false;
    }
    CloseHandle(thread);
    if (WaitForSingleObject(start.running, limit_ms) != WAIT_OBJECT_0) {
        fprintf(stderr, "the watchdog thread did not start within %lu s\n",
                (unsigned long)(limit_ms / 1000));
        return false;
    }
    return true;
}

// The limit that VARIABLE sets, else the built-in one, in milliseconds
// (0: none); false for a setting that is no whole number of seconds.
bool LimitOf(const char *variable, unsigned built_in_s, DWORD *limit_ms)
{
    const char *text = getenv(variable);
    if (text == NULL || *text == '\0') {
        *limit_ms = built_in_s * 1000u;
        return true;
    }
    char *end = NULL;
    const unsigned long seconds = strtoul(text, &end, 10);
    if (*end != '\0' || text[0] < '0' || text[0] > '9' || seconds > 86400) {
        fprintf(stderr, "%s: expected whole seconds (0..86400), got \"%s\"\n", variable, text);
        return false;
    }
    *limit_ms = (DWORD)seconds * 1000u;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    HostCatchFaults();
    testing::InitGoogleTest(&argc, argv);

    DWORD limit_ms = 0;
    if (!LimitOf("KEYVANE_TEST_LIMIT_S", KV_WATCHDOG_S, &limit_ms))
        return 1;
    InitializeCriticalSection(&watched_lock);
    Watch("before the first test", false);
    if (limit_ms > 0 && !StartWatchdog(limit_ms))
        return 1;
    testing::UnitTest::GetInstance()->listeners().Append(new WatchedTests);

    // The plug-in beside this program, unless KEYVANE_PLUGIN names another.
    HostPath path;
    wchar_t chosen[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(L"KEYVANE_PLUGIN", chosen, MAX_PATH);
    if (n >= MAX_PATH ||
        (n > 0 ? !HostSetPath(&path, chosen) : !HostPathBeside(&path, L"Keyvane.FMX"))) {
        fprintf(stderr, "the path of the plug-in is too long\n");
        return 1;
    }
    if (!HostLoad(&path)) {
        fprintf(stderr, "cannot load the plug-in %s\n", path.text);
        return 1;
    }
    printf("plug-in: %s\n", path.text);
    return RUN_ALL_TESTS();
}
