// The benchmark: each figure of the plug-in beside a baseline measured in the
// same process, the two taken in turn (A B A B ...), as medians with the
// interquartile range of the paired ratios. Only the ratios mean anything on
// a noisy machine; the absolute figures are there to read them by.
//
//   keyvane-bench [--samples N] [--calls N] [--opens N] [--presses N]
//                 [--control] [--plugin FILE] [--baseline FILE] [--minimal FILE]
//
// Every run also checks that both sides did their work (the answers, the
// keypad shown and painted, the display's text), so a tiny run proves that
// the benchmark still measures what it says; it exits 1 when a check fails.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include "fmextern.h"
#include "resource.h"

typedef void(FMX_CDECL *EntryProc)(FMExternCallStruct *);

static int failures;

static void fail(const char *what, const char *expected, const char *seen)
{
    printf("FAILED %s: expected \"%s\", got \"%s\"\n", what, expected, seen);
    failures++;
}

// ---------------------------------------------------------------------------
// Clock and statistics

static double tickns;

static double now(void)
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * tickns;
}

static int comparedoubles(const void *a, const void *b)
{
    double x = *(const double *)a, y = *(const double *)b;
    return x < y ? -1 : x > y;
}

// The q-quantile of n values (sorted in place), interpolated between ranks.
static double quantile(double *v, int n, double q)
{
    qsort(v, (size_t)n, sizeof *v, comparedoubles);
    double at = q * (n - 1);
    int i = (int)at;
    if (i + 1 >= n)
        return v[n - 1];
    return v[i] + (at - i) * (v[i + 1] - v[i]);
}

#define MAX_SAMPLES 4096

// One row of the table: paired samples of the plug-in (a) and the baseline (b).
struct Row {
    const char *name;
    const char *unit;
    double goal; // 0: a figure that explains another row, no goal of its own
    int n;
    double a[MAX_SAMPLES], b[MAX_SAMPLES];
};

static Row rows[10];
static int rowcount;

static Row *newrow(const char *name, const char *unit, double goal)
{
    Row *row = &rows[rowcount++];
    row->name = name;
    row->unit = unit;
    row->goal = goal;
    row->n = 0;
    return row;
}

static void addpair(Row *row, double a, double b)
{
    if (row->n < MAX_SAMPLES) {
        row->a[row->n] = a;
        row->b[row->n] = b;
        row->n++;
    }
}

static void printheader(void)
{
    printf("%-40s %-4s %10s %10s %7s  %-15s %5s\n", "row (plug-in against baseline)", "unit",
           "plug-in", "baseline", "ratio", "ratio q1..q3", "goal");
}

static void printrow(Row *row)
{
    if (row->n == 0) {
        printf("%-40s no samples\n", row->name);
        return;
    }
    static double ratios[MAX_SAMPLES];
    for (int i = 0; i < row->n; i++)
        ratios[i] = row->b[i] > 0 ? row->a[i] / row->b[i] : 0;
    double ma = quantile(row->a, row->n, 0.5);
    double mb = quantile(row->b, row->n, 0.5);
    double q1 = quantile(ratios, row->n, 0.25);
    double mr = quantile(ratios, row->n, 0.5);
    double q3 = quantile(ratios, row->n, 0.75);
    char spread[32], goal[32];
    snprintf(spread, sizeof spread, "%.3f..%.3f", q1, q3);
    if (row->goal > 0)
        snprintf(goal, sizeof goal, "%.2f %s", row->goal, mr <= row->goal ? "met" : "NOT MET");
    else
        snprintf(goal, sizeof goal, "(why)");
    printf("%-40s %-4s %10.1f %10.1f %7.3f  %-15s %s\n", row->name, row->unit, ma, mb, mr, spread,
           goal);
}

// ---------------------------------------------------------------------------
// A host of the benchmark's own. Its handles are fixed buffers and its
// callbacks do no more than a host's must, so that their cost does not hide
// the plug-in's.

struct BenchHandle {
    unsigned char *data; // first, so that &data is the FMHandle
    int32_t size;
    int32_t capacity;
    unsigned char bytes[1024];
};

static int16_t memoryerror;

static void FMX_STDCALL setsize(FMHandle handle, int32_t size)
{
    BenchHandle *h = (BenchHandle *)handle;
    if (size < 0 || size > h->capacity) {
        memoryerror = -108;
        return;
    }
    h->size = size;
    memoryerror = 0;
}

static int32_t FMX_STDCALL getsize(FMHandle handle)
{
    return ((BenchHandle *)handle)->size;
}

static int16_t FMX_STDCALL lasterror(void)
{
    return memoryerror;
}

static FMHandle sethandle(BenchHandle *h, const char *text)
{
    h->data = h->bytes;
    h->capacity = (int32_t)sizeof h->bytes;
    h->size = (int32_t)strlen(text);
    memcpy(h->bytes, text, (size_t)h->size);
    return &h->data;
}

static void handletext(const BenchHandle *h, char *text, size_t size)
{
    size_t n = (size_t)h->size < size - 1 ? (size_t)h->size : size - 1;
    memcpy(text, h->data, n);
    text[n] = '\0';
}

static void fillrecord(FMExternCallStruct *record, HMODULE module, unsigned char kind,
                       uint32_t functionId, FMHandle parameter, FMHandle result)
{
    memset(record, 0, sizeof *record);
    record->hostVersion = 0x0500;
    record->callKind = kind;
    record->functionId = functionId;
    record->parameterHandle = parameter;
    record->instanceHandle = module;
    record->result = (intptr_t)result;
    record->setHandleSize = setsize;
    record->getHandleSize = getsize;
    record->lastMemoryError = lasterror;
}

struct Library {
    const char *path;
    HMODULE module;
    EntryProc entry;
};

static void initialise(const Library *lib)
{
    FMExternCallStruct record;
    fillrecord(&record, lib->module, kFMCallInit, 0, NULL, NULL);
    lib->entry(&record);
    if (record.result != 4) {
        char seen[32];
        snprintf(seen, sizeof seen, "%ld", (long)record.result);
        fail("initialise request", "4", seen);
    }
}

static int loadlibrary(Library *lib)
{
    lib->module = LoadLibraryA(lib->path);
    if (lib->module == NULL) {
        fail("loading a library", lib->path, "no module");
        return 0;
    }
    lib->entry = (EntryProc)(void *)GetProcAddress(lib->module, "FMExternCallProc");
    if (lib->entry == NULL) {
        fail("FMExternCallProc", lib->path, "no such export");
        return 0;
    }
    initialise(lib);
    return 1;
}

// ---------------------------------------------------------------------------
// Function calls through FMExternCallProc

struct CallCase {
    const char *name;
    uint32_t functionId;
    const char *parameter;
    const char *answer; // what the result handle must hold afterwards
};

// The result handle starts as "HOST": Kvan_Position answers nothing.
static const CallCase callcases[] = {
    {"Kvan_Version call", 0, "", "1.03"},
    {"Kvan_SetCaption call (16-byte caption)", 4, "Amount to debit.", "Amount to debit."},
    {"Kvan_Position call (\"120|80\")", 3, "120|80", "HOST"},
};

static BenchHandle parameterhandle, resulthandle;

static double timecalls(EntryProc entry, FMExternCallStruct *record, int calls)
{
    double start = now();
    for (int i = 0; i < calls; i++)
        entry(record);
    return (now() - start) / calls;
}

static void checkcall(const Library *lib, const CallCase *c)
{
    FMExternCallStruct record;
    fillrecord(&record, lib->module, kFMCallExternal, c->functionId,
               sethandle(&parameterhandle, c->parameter), sethandle(&resulthandle, "HOST"));
    lib->entry(&record);
    char seen[1100], what[200];
    handletext(&resulthandle, seen, sizeof seen);
    snprintf(what, sizeof what, "%s answer from %s", c->name, lib->path);
    if (strcmp(seen, c->answer) != 0)
        fail(what, c->answer, seen);
}

static void benchcall(Row *row, const CallCase *c, const Library *plugin, const Library *base,
                      int samples, int calls)
{
    checkcall(plugin, c);
    checkcall(base, c);
    FMExternCallStruct a, b;
    FMHandle param = sethandle(&parameterhandle, c->parameter);
    FMHandle result = sethandle(&resulthandle, "HOST");
    fillrecord(&a, plugin->module, kFMCallExternal, c->functionId, param, result);
    fillrecord(&b, base->module, kFMCallExternal, c->functionId, param, result);
    timecalls(plugin->entry, &a, calls);
    timecalls(base->entry, &b, calls);
    for (int s = 0; s < samples; s++) {
        double ta = timecalls(plugin->entry, &a, calls);
        double tb = timecalls(base->entry, &b, calls);
        addpair(row, ta, tb);
    }
}

// ---------------------------------------------------------------------------
// The keypad, opened by the plug-in and as a bare dialog

static HWND ownerwindow;

// What the owner does when the open keypad's modal loop next goes idle.
enum { IDLE_CLOSE, IDLE_PRESSKEYS };
static int idleaction;
static int idlecalls;
static double shownat;
static HWND opened;
static int waitedidles; // idle messages until the keypad stood painted

static BOOL CALLBACK pendingpaint(HWND child, LPARAM found)
{
    if (GetUpdateRect(child, NULL, FALSE))
        *(int *)found = 1;
    return TRUE;
}

// The caption the keypad rows give the plug-in. Its keypad sets its title at
// each paint and nowhere else, so the title tells that it has painted.
#define KEYPAD_CAPTION "Amount to credit"

static int byplugin;   // the dialog open is the plug-in's keypad, not the bare one
static int barepaints; // paint messages the bare dialog has had

// The dialog stands shown and painted whole: visible, its own paint handling
// run, and nothing left to paint in it or in any of its controls.
static int paintedwhole(HWND dialog)
{
    if (!IsWindowVisible(dialog) || GetUpdateRect(dialog, NULL, FALSE))
        return 0;
    int found = 0;
    EnumChildWindows(dialog, pendingpaint, (LPARAM)&found);
    if (found)
        return 0;
    if (!byplugin)
        return barepaints > 0;
    char title[64];
    GetWindowTextA(dialog, title, sizeof title);
    return strcmp(title, KEYPAD_CAPTION) == 0;
}

static void presskeys(HWND dialog);
static void pressbarekeys(HWND dialog);

static void keypadidle(HWND dialog)
{
    double t = now();
    idlecalls++;
    if (opened != NULL || !paintedwhole(dialog))
        return;
    shownat = t;
    opened = dialog;
    waitedidles = idlecalls;
    if (idleaction == IDLE_PRESSKEYS && byplugin)
        presskeys(dialog);
    else if (idleaction == IDLE_PRESSKEYS)
        pressbarekeys(dialog);
    // ESC ends both the keypad and the bare dialog.
    PostMessageA(dialog, WM_COMMAND, IDC_KEYESC, 0);
}

static LRESULT CALLBACK ownerproc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX)
        keypadidle((HWND)l);
    return DefWindowProcA(h, m, w, l);
}

// The bare dialog: the same template from the same module, a procedure that
// only ends it on ESC and, for the key-press rows, shows the text that the
// "7" key gives.
static INT_PTR CALLBACK bareproc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    (void)l;
    switch (m) {
    case WM_INITDIALOG:
        return TRUE;
    case WM_PAINT:
        barepaints++;
        return FALSE;
    case WM_COMMAND:
        if (LOWORD(w) == IDC_KEYESC) {
            EndDialog(h, 1);
            return TRUE;
        }
        if (LOWORD(w) == IDC_KEY7) {
            SetDlgItemTextA(h, IDC_DISPLAY, "12.57");
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

static BOOL CALLBACK endstray(HWND h, LPARAM l)
{
    (void)l;
    char name[16];
    if (GetClassNameA(h, name, sizeof name) && strcmp(name, "#32770") == 0)
        PostMessageA(h, WM_COMMAND, IDC_KEYESC, 0);
    return TRUE;
}

// A keypad that never reaches its painted state would hang the run: after
// ten seconds the watchdog ends every dialog of this thread.
static void CALLBACK watchdog(HWND, UINT, UINT_PTR, DWORD)
{
    if (opened == NULL)
        EnumThreadWindows(GetCurrentThreadId(), endstray, 0);
}

struct Opening {
    double shown; // from the call to the keypad standing painted
    double cycle; // from the call to its return, closed again
};

// With --control both sides of the opening rows are the bare dialog, so
// that their ratios show the method's own bias, which should be none.
static int controlrun;

static int openkeypad(int plugin, int action, const Library *lib, Opening *o)
{
    idleaction = action;
    byplugin = plugin && !(controlrun && action == IDLE_CLOSE);
    barepaints = 0;
    idlecalls = 0;
    opened = NULL;
    UINT_PTR timer = SetTimer(NULL, 0, 10000, watchdog);
    BenchHandle param, result;
    FMExternCallStruct record;
    fillrecord(&record, lib->module, kFMCallExternal, 2, sethandle(&param, ""),
               sethandle(&result, "HOST"));
    double start = now();
    if (byplugin)
        lib->entry(&record);
    else
        DialogBoxParamA(lib->module, MAKEINTRESOURCEA(IDD_NUMPAD), ownerwindow, bareproc, 0);
    double end = now();
    KillTimer(NULL, timer);
    if (opened == NULL) {
        char seen[80];
        snprintf(seen, sizeof seen, "ended unpainted after %d idle messages", idlecalls);
        fail(byplugin ? "Kvan_Numpad keypad" : "bare dialog", "shown and painted", seen);
        return 0;
    }
    if (byplugin) {
        char seen[1100];
        handletext(&result, seen, sizeof seen);
        if (strcmp(seen, "") != 0)
            fail("Kvan_Numpad answer after ESC", "", seen);
    }
    o->shown = shownat - start;
    o->cycle = end - start;
    return 1;
}

static void benchopen(Row *shown, Row *cycle, const Library *plugin, int pairs)
{
    Opening a, b;
    // The first openings load fonts and classes for both sides.
    if (!openkeypad(1, IDLE_CLOSE, plugin, &a) || !openkeypad(0, IDLE_CLOSE, plugin, &b))
        return;
    int idles = 0;
    for (int i = 0; i < pairs; i++) {
        if (!openkeypad(1, IDLE_CLOSE, plugin, &a))
            return;
        idles += waitedidles;
        if (!openkeypad(0, IDLE_CLOSE, plugin, &b))
            return;
        addpair(shown, a.shown / 1000, b.shown / 1000);
        addpair(cycle, a.cycle / 1000, b.cycle / 1000);
    }
    if (pairs > 0)
        printf("(the keypad stood painted at the owner's idle message %.1f on average)\n",
               (double)idles / pairs);
}

// Inside the open keypad: a digit key's click, to the display showing the
// new text, against setting that text alone. To tell the plug-in's share of
// a click from the platform's, the click is also set against the same click
// in the bare dialog, whose procedure only sets the text, and the key's
// WM_COMMAND sent straight to the keypad (no button, no focus) against the
// text set alone.
#define PRESSES_AN_OPENING 25

static Row *pressrow, *commandrow, *barerow;
static double pluginclicks[PRESSES_AN_OPENING];
static int pressesnow;

static void settext(HWND dialog, HWND display, const char *text)
{
    SetDlgItemTextA(dialog, IDC_DISPLAY, text);
    UpdateWindow(display);
}

static double click(HWND dialog, HWND display, HWND key)
{
    settext(dialog, display, "12.5");
    double t0 = now();
    SendMessageA(key, BM_CLICK, 0, 0);
    UpdateWindow(display);
    return now() - t0;
}

static double command(HWND dialog, HWND display, HWND key)
{
    settext(dialog, display, "12.5");
    double t0 = now();
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_KEY7, BN_CLICKED), (LPARAM)key);
    UpdateWindow(display);
    return now() - t0;
}

static double alone(HWND dialog, HWND display)
{
    settext(dialog, display, "12.5");
    double t0 = now();
    settext(dialog, display, "12.57");
    return now() - t0;
}

static void checkdisplay(HWND dialog, const char *what)
{
    char seen[300];
    GetDlgItemTextA(dialog, IDC_DISPLAY, seen, sizeof seen);
    if (strcmp(seen, "12.57") != 0)
        fail(what, "12.57", seen);
}

static void presskeys(HWND dialog)
{
    HWND display = GetDlgItem(dialog, IDC_DISPLAY);
    HWND key = GetDlgItem(dialog, IDC_KEY7);
    for (int i = 0; i < pressesnow; i++) {
        double a = click(dialog, display, key);
        checkdisplay(dialog, "display after the \"7\" key's click");
        addpair(pressrow, a / 1000, alone(dialog, display) / 1000);
        pluginclicks[i] = a;
        double c = command(dialog, display, key);
        checkdisplay(dialog, "display after the \"7\" key's command");
        addpair(commandrow, c / 1000, alone(dialog, display) / 1000);
    }
}

static void pressbarekeys(HWND dialog)
{
    HWND display = GetDlgItem(dialog, IDC_DISPLAY);
    HWND key = GetDlgItem(dialog, IDC_KEY7);
    for (int i = 0; i < pressesnow; i++) {
        double b = click(dialog, display, key);
        checkdisplay(dialog, "bare dialog's display after the \"7\" key's click");
        addpair(barerow, pluginclicks[i] / 1000, b / 1000);
    }
}

// Presses in blocks: a keypad opened by the plug-in, then the bare dialog,
// and so on in turn.
static void benchkeys(Row *press, Row *command, Row *bare, const Library *plugin, int presses)
{
    pressrow = press;
    commandrow = command;
    barerow = bare;
    Opening o;
    for (int done = 0; done < presses; done += pressesnow) {
        pressesnow = presses - done < PRESSES_AN_OPENING ? presses - done : PRESSES_AN_OPENING;
        if (!openkeypad(1, IDLE_PRESSKEYS, plugin, &o) ||
            !openkeypad(0, IDLE_PRESSKEYS, plugin, &o))
            return;
    }
}

static HWND makeowner(void)
{
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = ownerproc;
    wc.hInstance = GetModuleHandleA(NULL);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = "KeyvaneBenchOwner";
    RegisterClassA(&wc);
    HWND h = CreateWindowA("KeyvaneBenchOwner", "Keyvane benchmark", WS_OVERLAPPEDWINDOW, 40, 40,
                           640, 480, NULL, NULL, wc.hInstance, NULL);
    ShowWindow(h, SW_SHOW);
    SetForegroundWindow(h);
    SetActiveWindow(h);
    UpdateWindow(h);
    MSG msg;
    while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    return h;
}

// ---------------------------------------------------------------------------
// File sizes

static double filesize(const char *path)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) {
        fail("file size", path, "no such file");
        return 0;
    }
    return (double)data.nFileSizeLow;
}

// ---------------------------------------------------------------------------

// Pins the process and this thread to one CPU of those it may use, the last
// one, which is the least likely to take the machine's interrupts.
static void pin(void)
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

static const char *besideme(const char *name, char *path, size_t size)
{
    GetModuleFileNameA(NULL, path, (DWORD)size);
    char *slash = strrchr(path, '\\');
    size_t at = slash ? (size_t)(slash + 1 - path) : 0;
    snprintf(path + at, size - at, "%s", name);
    return path;
}

int main(int argc, char **argv)
{
    int samples = 101, calls = 20000, opens = 101, presses = 201;
    char pluginpath[MAX_PATH], basepath[MAX_PATH], minimalpath[MAX_PATH];
    Library plugin = {besideme("Keyvane.FMX", pluginpath, sizeof pluginpath), NULL, NULL};
    Library base = {besideme("Baseline.FMX", basepath, sizeof basepath), NULL, NULL};
    const char *minimal = besideme("Minimal.FMX", minimalpath, sizeof minimalpath);
    for (int i = 1; i < argc; i++) {
        const char *v = i + 1 < argc ? argv[i + 1] : NULL;
        if (v && strcmp(argv[i], "--samples") == 0)
            samples = atoi(v);
        else if (v && strcmp(argv[i], "--calls") == 0)
            calls = atoi(v);
        else if (v && strcmp(argv[i], "--opens") == 0)
            opens = atoi(v);
        else if (v && strcmp(argv[i], "--presses") == 0)
            presses = atoi(v);
        else if (strcmp(argv[i], "--control") == 0) {
            controlrun = 1;
            continue;
        } else if (v && strcmp(argv[i], "--plugin") == 0)
            plugin.path = v;
        else if (v && strcmp(argv[i], "--baseline") == 0)
            base.path = v;
        else if (v && strcmp(argv[i], "--minimal") == 0)
            minimal = v;
        else {
            fprintf(stderr, "usage: keyvane-bench [--samples N] [--calls N] [--opens N] "
                            "[--presses N] [--control] [--plugin FILE] [--baseline FILE] "
                            "[--minimal FILE]\n");
            return 2;
        }
        i++;
    }
    if (samples < 1 || samples > MAX_SAMPLES || calls < 1 || opens < 0 || opens > MAX_SAMPLES ||
        presses < 0 || presses > MAX_SAMPLES) {
        fprintf(stderr, "counts out of range (samples, opens, presses at most %d)\n", MAX_SAMPLES);
        return 2;
    }
    setvbuf(stdout, NULL, _IONBF, 0);

    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    tickns = 1e9 / (double)f.QuadPart;
    pin();
    if (!loadlibrary(&plugin) || !loadlibrary(&base))
        return 1;
    printf("plug-in %s, baseline %s, minimal DLL %s\n", plugin.path, base.path, minimal);
    printf("%d samples of %d calls each; %d keypad openings and %d key presses a side\n\n",
           samples, calls, opens, presses);

    for (size_t i = 0; i < sizeof callcases / sizeof callcases[0]; i++)
        benchcall(newrow(callcases[i].name, "ns", 1.10), &callcases[i], &plugin, &base, samples,
                  calls);

    ownerwindow = makeowner();
    if (GetActiveWindow() != ownerwindow)
        fail("the benchmark's owner window", "active", "not active");
    // The keypad opens where no earlier Kvan_Position call put it, with a
    // caption of its own.
    initialise(&plugin);
    const CallCase caption = {"Kvan_SetCaption for the keypad", 4, KEYPAD_CAPTION, KEYPAD_CAPTION};
    checkcall(&plugin, &caption);
    Row *shown = newrow("keypad: Kvan_Numpad call to painted", "us", 1.05);
    Row *cycle = newrow("keypad: open-to-close cycle", "us", 1.05);
    benchopen(shown, cycle, &plugin, opens);

    Row *press = newrow("key: digit BM_CLICK to display shown", "us", 1.10);
    Row *bare = newrow("  the click against the bare dialog's", "us", 0);
    Row *command = newrow("  its WM_COMMAND alone against the text", "us", 0);
    benchkeys(press, command, bare, &plugin, presses);
    DestroyWindow(ownerwindow);

    addpair(newrow("size: Keyvane.FMX against minimal DLL", "KB", 1.20),
            filesize(plugin.path) / 1024, filesize(minimal) / 1024);

    printf("\n");
    printheader();
    for (int i = 0; i < rowcount; i++)
        printrow(&rows[i]);
    if (failures) {
        printf("\n%d check(s) failed: the figures above do not measure what they say\n",
               failures);
        return 1;
    }
    return 0;
}
