// Soak of the real plug-in: many keypad openings, each with a few keys and
// OK or ESC, and many paints of one open keypad. Prints the process's GDI
// objects, windows and private memory before and after, and fails when the
// GDI objects or the windows grew at all (or their counts, shown one pen
// and one window of the test's own first, did not count them), or the
// private memory grew by more than kMemorySlack (64 KiB); also when an
// opening answers other than its keys make or has to be ended by the
// host's driver, or when the last paint leaves another title or a bevel
// pixel of another colour.
//
// Quick by default, for CTest; "--full" on the command line (or
// KEYVANE_SOAK=full) runs the long soak that scripts/soak.sh reports.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <psapi.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypaddriver.h"
#include "keys.h"
#include "owner.h"
#include "script.h"

namespace {

bool FullSoak(void)
{
    const char *mode = getenv("KEYVANE_SOAK");
    if (mode && strcmp(mode, "full") == 0)
        return true;
    return strstr(GetCommandLineA(), "--full") != NULL;
}

const int kOpenings = FullSoak() ? 1000 : 100;
const int kPaints = FullSoak() ? 10000 : 1000;
const int kWarmOpenings = 10;
const int kWarmPaints = 100;

// Memory may differ by this much without counting as growth. The C
// runtime's heap and wine's own allocations grow in page-sized steps and
// keep freed blocks for reuse, so a first use that only happens late in the
// run (a heap block split differently, one more page for the stdio
// buffer) can show as a page or a few. A leak of one small block per
// opening (72 bytes, a call record) comes to 72 KiB over the full soak and
// exceeds it; smaller leaks show in the printed figures per opening.
const int64_t kMemorySlack = 64 * 1024;

// ---------------------------------------------------------------------------
// What the process holds. Where the system's own counters answer 0 (wine's
// GetGuiResources and PrivateUsage do), the same quantity is counted
// another way, and the table says which.

struct Usage {
    long gdi;
    long user;
    int64_t memory;
};

const char *gdi_source = "GetGuiResources GR_GDIOBJECTS";
const char *user_source = "GetGuiResources GR_USEROBJECTS";
const char *memory_source = "PrivateUsage";

// GDI handles carry their table index in the low 16 bits; wine accepts a
// handle whose high word is 0 as any generation of that entry, so probing
// every index finds every live object of the process.
long ProbeGdi(void)
{
    long n = 0;
    for (UINT_PTR i = 1; i <= 0xFFFF; i++)
        if (GetObjectType((HGDIOBJ)i) != 0)
            n++;
    return n;
}

long window_count;
DWORD this_process;

BOOL CALLBACK CountWindow(HWND w, LPARAM top)
{
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    if (pid == this_process) {
        window_count++;
        if (top)
            EnumChildWindows(w, CountWindow, 0);
    }
    return TRUE;
}

// Top-level windows of this process, hidden ones included, and all their
// descendants.
long CountWindows(void)
{
    this_process = GetCurrentProcessId();
    window_count = 0;
    EnumWindows(CountWindow, 1);
    return window_count;
}

// Committed private memory, region by region: what PrivateUsage counts on
// Windows.
int64_t PrivateCommitted(void)
{
    int64_t total = 0;
    MEMORY_BASIC_INFORMATION m;
    const char *p = NULL;
    while (VirtualQuery(p, &m, sizeof m) == sizeof m) {
        if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE)
            total += (int64_t)m.RegionSize;
        const char *next = (const char *)m.BaseAddress + m.RegionSize;
        if (next <= p)
            break;
        p = next;
    }
    return total;
}

Usage Measure(void)
{
    Usage u;
    HANDLE self = GetCurrentProcess();
    u.gdi = (long)GetGuiResources(self, GR_GDIOBJECTS);
    if (u.gdi == 0) {
        gdi_source = "GDI objects found by GetObjectType";
        u.gdi = ProbeGdi();
    }
    u.user = (long)GetGuiResources(self, GR_USEROBJECTS);
    if (u.user == 0) {
        user_source = "windows of the process (EnumWindows)";
        u.user = CountWindows();
    }
    PROCESS_MEMORY_COUNTERS_EX pm;
    memset(&pm, 0, sizeof pm);
    pm.cb = sizeof pm;
    GetProcessMemoryInfo(self, (PROCESS_MEMORY_COUNTERS *)&pm, sizeof pm);
    u.memory = (int64_t)pm.PrivateUsage;
    if (u.memory == 0) {
        memory_source = "private committed bytes (VirtualQuery)";
        u.memory = PrivateCommitted();
    }
    return u;
}

// The counts are trusted only once seen to count: a pen and a window of
// the test's own, each made and then freed, must raise their count by
// exactly one and bring it back. (A wine that stopped taking bare handle
// indexes would count no GDI object before or after, and a leak would pass
// as 0 <= 0.) Empty when both counted; else what each count missed.
std::string CountFault(const char *count, const char *source, const char *thing, long before,
                       long with, long after)
{
    char text[300];
    if (with != before + 1) {
        snprintf(text, sizeof text,
                 "the %s count did not see one %s made: before %ld, after %ld, counting %s", count,
                 thing, before, with, source);
    } else if (after != before) {
        snprintf(text, sizeof text,
                 "the %s count did not fall back when the %s was freed: before %ld, with it %ld, "
                 "after %ld, counting %s",
                 count, thing, before, with, after, source);
    } else {
        return {};
    }
    return text;
}

std::string CountsUnseen(void)
{
    std::string faults;
    auto add = [&](const std::string &fault) {
        if (!fault.empty())
            faults += (faults.empty() ? "" : "; ") + fault;
    };
    Usage before = Measure();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    if (pen == NULL)
        return "cannot make a pen to show the GDI object count counting";
    Usage with = Measure();
    DeleteObject(pen);
    Usage after = Measure();
    add(CountFault("GDI object", gdi_source, "pen", before.gdi, with.gdi, after.gdi));

    before = Measure();
    HWND window = CreateWindowExA(0, "STATIC", "soak: the window count", WS_POPUP, 0, 0, 10, 10,
                                  NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (window == NULL) {
        add("cannot make a window to show the window count counting");
        return faults;
    }
    with = Measure();
    DestroyWindow(window);
    after = Measure();
    add(CountFault("window", user_source, "window", before.user, with.user, after.user));
    return faults;
}

void PrintUsage(const char *title, const Usage &before, const Usage &after, int rounds)
{
    printf("\n%s\n", title);
    printf("  %-42s %12s %12s %10s %12s\n", "", "before", "after", "change", "per round");
    const struct {
        const char *name;
        int64_t before, after;
    } rows[] = {
        {gdi_source, before.gdi, after.gdi},
        {user_source, before.user, after.user},
        {memory_source, before.memory, after.memory},
    };
    for (const auto &r : rows) {
        printf("  %-42s %12lld %12lld %+10lld %12.2f\n", r.name, (long long)r.before,
               (long long)r.after, (long long)(r.after - r.before),
               (double)(r.after - r.before) / rounds);
    }
    fflush(stdout);
}

void ExpectNoGrowth(const Usage &before, const Usage &after)
{
    EXPECT_LE(after.gdi, before.gdi)
        << gdi_source << ": expected no growth from " << before.gdi << ", got " << after.gdi;
    EXPECT_LE(after.user, before.user)
        << user_source << ": expected no growth from " << before.user << ", got " << after.user;
    EXPECT_LE(after.memory, before.memory + kMemorySlack)
        << memory_source << ": expected at most " << kMemorySlack << " bytes more than "
        << before.memory << ", got " << after.memory << " (" << after.memory - before.memory
        << " more)";
}

// ---------------------------------------------------------------------------
// Driving the keypad: the host's driver runs the current job inside its
// modal loop once it stands painted, and ends it if the job leaves it open.

typedef void (*KeypadJob)(HWND keypad);

// From each call to its keypad standing painted, summed over the openings.
DWORD call_start;
DWORD painted_sum;
int painted_count;

void NotePainted(HWND, void *)
{
    painted_sum += GetTickCount() - call_start;
    painted_count++;
}

// Kvan_Numpad with the job run on its keypad; gives the answer and how the
// keypad ended.
std::string Numpad(KeypadJob job, KeypadEnding *ending)
{
    HostRequest request = {"Kvan_Numpad", "", 0, kRealSize, 0};
    kv::Script steps = [job](HWND keypad, int) {
        job(keypad);
        return 0;
    };
    KeypadScript script = kv::Scripted(&steps, NotePainted, 1);
    KeypadRun run;
    HostAnswer answer;
    call_start = GetTickCount();
    int sent = KeypadSend(&run, &script, request, &answer);
    *ending = run.ending;
    return sent ? answer.text : "(no handles for the request)";
}

class SoakEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        OwnerActivate();
        HostInit();
        printf("soak: %s mode, %d openings, %d paints\n", FullSoak() ? "full" : "quick", kOpenings,
               kPaints);
    }
    void TearDown() override { OwnerClose(); }
};

testing::Environment *const kEnvironment = testing::AddGlobalTestEnvironment(new SoakEnvironment);

// ---------------------------------------------------------------------------
// Openings.

struct Entry {
    std::vector<int> keys;
    const char *text;
};
const Entry kEntries[] = {
    {{kKey7, kKey8, kKeyPoint, kKey5, kKeyMinus}, "-78.5"},
    {{kKey1, kKeyBack, kKey2, kKeyPlus}, "+2"},
    {{kKey0, kKey0, kKeyPoint, kKeyPoint, kKey9}, "00.9"},
    {{kKeyMinus, kKey3, kKeyMinus, kKeyPlus}, "+3"},
};
const int kEntryCount = sizeof kEntries / sizeof kEntries[0];

int opening_number;

// Even openings end with OK, odd ones with ESC.
void KeyEntry(HWND keypad)
{
    const Entry &e = kEntries[opening_number % kEntryCount];
    for (int id : e.keys)
        KeypadPress(keypad, id);
    KeypadPress(keypad, opening_number % 2 == 0 ? kKeyOk : kKeyEsc);
}

// Runs count openings; gives how many answered wrongly or had to be ended
// by the driver, and the first such unless first_wrong already holds one.
int Openings(int count, std::string *first_wrong)
{
    int wrong = 0;
    for (int i = 0; i < count; i++, opening_number++) {
        std::string expected =
            opening_number % 2 == 0 ? kEntries[opening_number % kEntryCount].text : "";
        KeypadEnding ending;
        std::string answer = Numpad(KeyEntry, &ending);
        if (answer == expected && ending == kKeypadEndedByScript)
            continue;
        wrong++;
        if (first_wrong->empty()) {
            *first_wrong = "opening " + std::to_string(opening_number) + ": expected \"" +
                           expected + "\", got \"" + answer + "\" (" + KeypadEndingText(ending) +
                           ")";
        }
    }
    return wrong;
}

TEST(Soak, KeypadOpenings)
{
    const std::string unseen = CountsUnseen();
    if (!unseen.empty())
        FAIL() << unseen;
    std::string first_wrong;
    int wrong = Openings(kWarmOpenings, &first_wrong);
    Usage before = Measure();
    painted_sum = 0;
    painted_count = 0;
    DWORD start = GetTickCount();
    wrong += Openings(kOpenings, &first_wrong);
    DWORD elapsed = GetTickCount() - start;
    Usage after = Measure();

    char title[200];
    snprintf(
        title, sizeof title,
        "%d keypad openings, OK and ESC alternating (after %d warm-up openings): %.1f ms each, "
        "%.1f ms from the call to the keypad standing painted",
        kOpenings, kWarmOpenings, (double)elapsed / kOpenings,
        painted_count ? (double)painted_sum / painted_count : 0.0);
    PrintUsage(title, before, after, kOpenings);
    EXPECT_EQ(0, wrong) << wrong << " openings answered wrongly; the first: " << first_wrong;
    ExpectNoGrowth(before, after);
}

// ---------------------------------------------------------------------------
// Paints of one keypad.

Usage paint_before, paint_after;
DWORD paint_time;
std::string paint_title;
struct Pixel {
    int x, y;
    COLORREF expected;
    COLORREF seen; // CLR_INVALID until the paints are done
};
// Points of the bevel round the display that no control covers: the top
// edge, and the inner and outer right edges above the ESC key.
Pixel bevel_pixels[] = {
    {100, 5, 0x000000, CLR_INVALID},
    {244, 20, 0xB1B1B1, CLR_INVALID},
    {245, 20, 0xFFFFFF, CLR_INVALID},
};

void Repaint(HWND keypad, int count)
{
    for (int i = 0; i < count; i++)
        RedrawWindow(keypad, NULL, NULL, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void PaintSoak(HWND keypad)
{
    Repaint(keypad, kWarmPaints);
    paint_before = Measure();
    DWORD start = GetTickCount();
    Repaint(keypad, kPaints);
    paint_time = GetTickCount() - start;
    paint_after = Measure();
    // The last paint still draws the whole bevel and sets the title.
    char title[512];
    paint_title = KeypadTitle(keypad, title, sizeof title) < 0 ? kKeypadNotRead : title;
    HDC dc = GetDC(keypad);
    for (Pixel &p : bevel_pixels)
        p.seen = GetPixel(dc, p.x, p.y);
    ReleaseDC(keypad, dc);
    KeypadPress(keypad, kKeyEsc);
}

TEST(Soak, KeypadPaints)
{
    const std::string unseen = CountsUnseen();
    if (!unseen.empty())
        FAIL() << unseen;
    const char caption[] = "Soak caption";
    char answer[64];
    ASSERT_EQ((int32_t)strlen(caption),
              HostCallByName("Kvan_SetCaption", caption, (int32_t)strlen(caption), answer,
                             sizeof answer));
    KeypadEnding ending;
    EXPECT_EQ("", Numpad(PaintSoak, &ending));
    EXPECT_EQ(kKeypadEndedByScript, ending) << KeypadEndingText(ending);

    char title[160];
    snprintf(title, sizeof title,
             "%d paints of one keypad (after %d warm-up paints): %.3f ms each, %.0f paints/s",
             kPaints, kWarmPaints, (double)paint_time / kPaints,
             paint_time ? 1000.0 * kPaints / paint_time : 0.0);
    PrintUsage(title, paint_before, paint_after, kPaints);
    EXPECT_EQ(caption, paint_title) << "title after the paints";
    for (const Pixel &p : bevel_pixels) {
        EXPECT_EQ(p.expected, p.seen)
            << "bevel pixel (" << p.x << ", " << p.y << ") after the paints: expected 0x"
            << std::hex << p.expected << ", got 0x" << p.seen;
    }
    ExpectNoGrowth(paint_before, paint_after);
}

} // namespace
