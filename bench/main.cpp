// The benchmark: each figure of the plug-in beside a baseline measured in the
// same process, the sides taken in turn, as medians with the median of the
// paired ratios, its 95% interval and its interquartile range. Only the
// ratios mean anything on a noisy machine; the absolute figures are there
// to read them by.
//
//   keyvane-bench [--samples N] [--calls N] [--opens N] [--presses N]
//                 [--control] [--plugin FILE] [--baseline FILE] [--minimal FILE]
//
// --opens gives the rounds of keypad openings, --presses the key presses a
// side; without them the benchmark takes as many as the rows need to be
// precise enough (see keypadrows.h and keyrows.h).
// Every run also checks that each side did its work (the answers, the
// dialogs standing painted, their bevels, the display's text), so a tiny
// run proves that the benchmark still measures what it says; it exits 1
// when a check fails.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "benchhost.h"
#include "callrows.h"
#include "dialogs.h"
#include "keypadrows.h"
#include "keyrows.h"
#include "owner.h"
#include "stats.h"

struct Arguments {
    int samples, calls, opens, presses, control;
    HostPath plugin, baseline, minimal;
};

// The path that argument index gives, as the wide command line has it; 0
// when it does not fit.
static int PathArgument(HostPath *path, int index)
{
    const wchar_t *wide = HostArgument(index);
    return wide != NULL && HostSetPath(path, wide);
}

// 0 on a bad argument or count.
static int Parse(Arguments *a, int argc, char **argv)
{
    a->samples = 101;
    a->calls = 20000;
    a->opens = -1;
    a->presses = -1;
    a->control = 0;
    if (!HostPathBeside(&a->plugin, L"Keyvane.FMX") ||
        !HostPathBeside(&a->baseline, L"Baseline.FMX") ||
        !HostPathBeside(&a->minimal, L"Minimal.FMX"))
        return 0;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (strcmp(arg, "--control") == 0)
            a->control = 1;
        else if (i + 1 == argc)
            return 0;
        else if (strcmp(arg, "--samples") == 0)
            a->samples = atoi(argv[++i]);
        else if (strcmp(arg, "--calls") == 0)
            a->calls = atoi(argv[++i]);
        else if (strcmp(arg, "--opens") == 0)
            a->opens = atoi(argv[++i]);
        else if (strcmp(arg, "--presses") == 0)
            a->presses = atoi(argv[++i]);
        else if (strcmp(arg, "--plugin") == 0) {
            if (!PathArgument(&a->plugin, ++i))
                return 0;
        } else if (strcmp(arg, "--baseline") == 0) {
            if (!PathArgument(&a->baseline, ++i))
                return 0;
        } else if (strcmp(arg, "--minimal") == 0) {
            if (!PathArgument(&a->minimal, ++i))
                return 0;
        } else
            return 0;
    }
    return a->samples >= 1 && a->samples <= kMaxSamples && a->calls >= 1 && a->opens >= -1 &&
           a->opens <= kMaxSamples && a->presses >= -1 && a->presses <= kMaxSamples;
}

// Pins the process and this thread to one CPU of those it may use, the last
// one, which is the least likely to take the machine's interrupts.
static void Pin(void)
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system) || process == 0) {
        printf("not pinned: the CPU affinity is not known\n");
        return;
    }
    int cpu = 0;
    for (int i = 0; i < (int)(8 * sizeof process); i++) {
        if (process & ((DWORD_PTR)1 << i))
            cpu = i;
    }
    DWORD_PTR mask = (DWORD_PTR)1 << cpu;
    if (SetProcessAffinityMask(GetCurrentProcess(), mask) &&
        SetThreadAffinityMask(GetCurrentThread(), mask))
        printf("pinned to CPU %d\n", cpu);
    else
        printf("not pinned: setting the affinity failed (%lu)\n", GetLastError());
}

static double FileSize(const HostPath *path, Checks *checks)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(path->wide, GetFileExInfoStandard, &data)) {
        char shown[4 * MAX_PATH];
        HostShownPath(path->wide, shown, sizeof shown);
        CheckFail(checks, "file size", shown, "no such file");
        return 0;
    }
    return (double)data.nFileSizeLow;
}

// The keypad and key rows, with the plug-in set to open where no earlier
// Kvan_Position call put it, with the caption the required calls use.
static void BenchKeypad(Table *table, Checks *checks, const Library *plugin, const Arguments *a)
{
    HWND owner = OwnerOpen("Keyvane benchmark", 640, 480);
    if (!OwnerActivate())
        CheckFail(checks, "the benchmark's owner window", "active", "not active");
    UpdateWindow(owner);
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    Initialise(plugin, checks);
    const CallCase caption = {"Kvan_SetCaption for the keypad", "Kvan_SetCaption", kKeypadCaption,
                              kKeypadCaption};
    CheckCall(plugin, &caption, checks);
    Opener opener;
    OpenerStart(&opener, checks, plugin, owner, a->control);
    BenchOpenings(table, &opener, a->opens);
    BenchKeys(table, &opener, a->presses);
    OpenerStop(&opener);
    OwnerClose();
}

int main(int argc, char **argv)
{
    static Arguments a;
    if (!Parse(&a, argc, argv)) {
        fprintf(stderr,
                "usage: keyvane-bench [--samples N] [--calls N] [--opens N] "
                "[--presses N] [--control] [--plugin FILE] [--baseline FILE] "
                "[--minimal FILE]\n(samples 1..%d, opens 0..%d, presses 0..%d)\n",
                kMaxSamples, kMaxSamples, kMaxSamples);
        return 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);
    double start = BenchNow();
    static Table table;
    Checks checks = {0};
    static Library plugin = {&a.plugin, NULL, NULL, ""};
    static Library base = {&a.baseline, NULL, NULL, ""};
    Pin();
    // Fixed buffers: no allocation and no move on a resize.
    HostAllocation(kAllocFixed);
    if (!LoadPlugin(&plugin, &checks) || !LoadBenchLibrary(&base, &checks))
        return 1;
    char minimal[4 * MAX_PATH];
    HostShownPath(a.minimal.wide, minimal, sizeof minimal);
    printf("plug-in %s, baseline %s, minimal DLL %s\n", plugin.shown, base.shown, minimal);
    char opens[48], presses[48];
    if (a.opens < 0)
        snprintf(opens, sizeof opens, "keypad openings until +-%.2f", kBenchPrecision);
    else
        snprintf(opens, sizeof opens, "%d rounds of keypad openings", a.opens);
    if (a.presses < 0)
        snprintf(presses, sizeof presses, "key presses until +-%.2f", kBenchPrecision);
    else
        snprintf(presses, sizeof presses, "%d key presses a side", a.presses);
    printf("%d samples of %d calls each; %s; %s%s\n\n", a.samples, a.calls, opens, presses,
           a.control ? "; control run" : "");

    BenchCalls(&table, &checks, &plugin, &base, a.samples, a.calls);
    BenchKeypad(&table, &checks, &plugin, &a);
    // The file's size against its limit, and against a DLL with the same
    // resources and one empty export: what the code itself costs.
    double size = FileSize(plugin.path, &checks);
    static char size_row[64]; // the table keeps the name, not a copy
    snprintf(size_row, sizeof size_row, "size: Keyvane.FMX / %d-byte limit", KV_MAX_PLUGIN_BYTES);
    AddPair(NewRow(&table, size_row, "B", 1.00), size, KV_MAX_PLUGIN_BYTES);
    AddPair(NewRow(&table, "(same) / minimal DLL, resources and one export", "B", 0), size,
            FileSize(&a.minimal, &checks));

    printf("\n");
    PrintTable(&table);
    printf("\n(run took %.0f s)\n", (BenchNow() - start) / 1e9);
    if (checks.failures) {
        printf("\n%d check(s) failed: the figures above do not measure what they say\n",
               checks.failures);
        return 1;
    }
    return 0;
}
