// Entry point of every Windows test program: catches faults that wine would
// swallow inside a window procedure, loads the plug-in once and runs the
// tests under a watchdog.
//
// The keypad driver's own time limit works only while a message loop runs;
// a call that loops or deadlocks anywhere else would hang the program until
// CTest's time-out, with no word of what hung. So a thread of the harness's
// own, the watchdog, checks every second how long the test that is running
// has taken, and how long the whole program has run; past either limit it
// prints which test was running and ends the process, which
// TerminateProcess does whatever the main thread is stuck in. The limits
// nest: the keypad driver's below one test's, one test's below the
// program's, and the program's below CTest's TIMEOUT (all lines of
// tests/limits.txt, whose reader checks that they do), so the innermost
// one that holds a hang names it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>

#include <gtest/gtest.h>

#include "fmhost.h"

// KV_WATCHDOG_TEST_S, the longest one test may run in seconds, and
// KV_WATCHDOG_PROGRAM_S, the longest the whole program may, come from
// tests/limits.txt (watchdog.test, watchdog.program); KEYVANE_TEST_LIMIT_S
// and KEYVANE_PROGRAM_LIMIT_S in the environment set others (0: no
// limit), as scripts/soak.sh does for its long soak.
#ifndef KV_WATCHDOG_TEST_S
#error "KV_WATCHDOG_TEST_S: the time limit of one test, in seconds"
#endif
#ifndef KV_WATCHDOG_PROGRAM_S
#error "KV_WATCHDOG_PROGRAM_S: the time limit of the whole program, in seconds"
#endif
// KV_WATCHDOG_START_S: how long the watchdog's thread may take to start
// (watchdog.start).
#ifndef KV_WATCHDOG_START_S
#error "KV_WATCHDOG_START_S: the time limit of the watchdog thread's start, in seconds"
#endif

namespace {

// The exit code of a program the watchdog ended (a fault ends it with 3).
const UINT kWatchdogExitCode = 4;
const DWORD kWatchdogPeriodMs = 1000;

// What the watchdog watches: the stage the program is in (a test's full
// name while it runs, else what the program is doing) and since when, and
// since when the program runs.
CRITICAL_SECTION watched_lock;
char watched_stage[512];
bool watched_is_test;
DWORD watched_since;
DWORD program_since;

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

// The limits in milliseconds, 0 for none.
struct Limits {
    DWORD test_ms;
    DWORD program_ms;
};

struct WatchdogStart {
    Limits limits;
    HANDLE running; // set once the thread runs its own code
};

DWORD WINAPI Watchdog(void *context)
{
    WatchdogStart *start = static_cast<WatchdogStart *>(context);
    const Limits limits = start->limits;
    SetEvent(start->running);
    for (;;) {
        Sleep(kWatchdogPeriodMs);
        char line[800];
        EnterCriticalSection(&watched_lock);
        const DWORD now = GetTickCount();
        const DWORD ran_ms = now - watched_since;
        const DWORD program_ms = now - program_since;
        const bool test_expired = limits.test_ms > 0 && ran_ms > limits.test_ms;
        const bool program_expired = limits.program_ms > 0 && program_ms > limits.program_ms;
        const bool expired = test_expired || program_expired;
        if (test_expired && watched_is_test) {
            snprintf(line, sizeof line,
                     "watchdog: %s still running after %lu s; ending the program\n", watched_stage,
                     (unsigned long)(ran_ms / 1000));
        } else if (test_expired) {
            snprintf(line, sizeof line,
                     "watchdog: no test ran for %lu s (%s); ending the program\n",
                     (unsigned long)(ran_ms / 1000), watched_stage);
        } else if (program_expired) {
            snprintf(line, sizeof line,
                     "watchdog: the program still running after %lu s (its limit %lu s), "
                     "%s %s for %lu s; ending the program\n",
                     (unsigned long)(program_ms / 1000), (unsigned long)(limits.program_ms / 1000),
                     watched_is_test ? "in" : "at", watched_stage, (unsigned long)(ran_ms / 1000));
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
bool StartWatchdog(const Limits &limits)
{
    static WatchdogStart start;
    start.limits = limits;
    start.running = CreateEventA(NULL, TRUE, FALSE, NULL);
    HANDLE thread = start.running ? CreateThread(NULL, 0, Watchdog, &start, 0, NULL) : NULL;
    if (thread == NULL) {
        fprintf(stderr, "cannot start the watchdog thread: error %lu\n",
                (unsigned long)GetLastError());
        return false;
    }
    CloseHandle(thread);
    if (WaitForSingleObject(start.running, KV_WATCHDOG_START_S * 1000u) != WAIT_OBJECT_0) {
        fprintf(stderr, "the watchdog thread did not start within %u s\n", KV_WATCHDOG_START_S);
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

    Limits limits;
    if (!LimitOf("KEYVANE_TEST_LIMIT_S", KV_WATCHDOG_TEST_S, &limits.test_ms) ||
        !LimitOf("KEYVANE_PROGRAM_LIMIT_S", KV_WATCHDOG_PROGRAM_S, &limits.program_ms))
        return 1;
    InitializeCriticalSection(&watched_lock);
    program_since = GetTickCount();
    Watch("before the first test", false);
    if ((limits.test_ms > 0 || limits.program_ms > 0) && !StartWatchdog(limits))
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
