// The real keypad on two monitors of different sizes, side by side: at
// one-shot positions in the band below the smaller monitor that no monitor
// shows, beyond each monitor's outer edges and across the two, every key
// lies wholly in the work area of the monitor that shows it; by the primary
// monitor's bottom, where a taskbar may stand, a keypad moves off the rows
// that are not its work area; with no position it opens centred on the
// primary monitor, wherever its owner stands. Needs an X server with two
// monitors (tests/win/two_monitors.sh starts one, and runs these with a
// taskbar and without).
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keypadseen.h"
#include "plugintest.h"
#include "workarea.h"

namespace {

BOOL CALLBACK AddMonitor(HMONITOR, HDC, LPRECT rect, LPARAM context)
{
    ((std::vector<RECT> *)context)->push_back(*rect);
    return TRUE;
}

std::string Text(const RECT &r)
{
    char s[80];
    snprintf(s, sizeof s, "%ld, %ld to %ld, %ld", r.left, r.top, r.right, r.bottom);
    return s;
}

// The rows at the primary monitor's bottom that this run's desktop keeps
// from the work area, as two_monitors.sh set them: KEYVANE_TASKBAR, none
// when unset.
long TaskbarHeight()
{
    const char *height = getenv("KEYVANE_TASKBAR");
    return height ? atol(height) : 0;
}

class TwoMonitors : public kv::PluginTest {
protected:
    void SetUp() override
    {
        kv::PluginTest::SetUp();
        if (HasFatalFailure())
            return;
        EnumDisplayMonitors(NULL, NULL, AddMonitor, (LPARAM)&monitors);
        ASSERT_EQ(2u, monitors.size()) << "monitors shown to wine";
        // The taller monitor and the other, whichever side it is on.
        large = monitors[0], small = monitors[1];
        if (small.bottom - small.top > large.bottom - large.top)
            std::swap(large, small);
        ASSERT_LT(small.bottom, large.bottom) << "the monitors are of one height: no band";
        printf("monitors: %s and %s\n", Text(large).c_str(), Text(small).c_str());
    }

    std::vector<RECT> monitors;
    RECT large, small;
};

TEST_F(TwoMonitors, EveryKeyLiesInTheWorkAreaOfTheMonitorShowingIt)
{
    bool small_right = small.left >= large.right;
    long seam = small_right ? small.left : small.right;  // where the two meet
    long outer = small_right ? small.right : small.left; // the smaller one's outer edge
    long inward = small_right ? 1 : -1;                  // from the seam into the smaller one
    long band_x = seam + inward * 200 - (small_right ? 0 : 270);
    struct {
        const char *what;
        long x, y;
    } cases[] = {
        {"in the band", band_x, small.bottom + 100},
        {"half in the band", band_x, small.bottom - 150},
        {"at the band's bottom", band_x, large.bottom - 10},
        {"below the band", band_x, large.bottom + 500},
        {"beyond the smaller monitor's outer edge", outer + inward * 500, 100},
        {"beyond its outer edge, level with the band", outer + inward * 500, small.bottom + 50},
        {"beyond the larger monitor's outer edge",
         small_right ? large.left - 500 : large.right + 500, 100},
        {"above both", seam - 400, large.top - 5000},
        {"below the larger monitor", seam - inward * 600, large.bottom + 200},
        {"across the two, more on the larger", small_right ? seam - 150 : seam - 120, 100},
        {"across the two, into the band", seam - 135, small.bottom - 100},
        {"far off", small_right ? 99999 : -99999, 99999},
        {"far off the other way", small_right ? -99999 : 99999, -99999},
        {"the 32-bit ends", small_right ? INT32_MAX : INT32_MIN, INT32_MAX},
        {"the other 32-bit ends", small_right ? INT32_MIN : INT32_MAX, INT32_MIN},
    };
    for (const auto &c : cases) {
        char position[64];
        snprintf(position, sizeof position, "%ld|%ld", c.x, c.y);
        SCOPED_TRACE(std::string(c.what) + ", position " + position);
        kv::KeypadSeen seen = kv::OpenKeypadAt(position);
        ASSERT_TRUE(seen.painted) << "the keypad never stood painted";
        ASSERT_EQ(16, seen.key_count) << "keys found";
        EXPECT_EQ(seen.key_count, seen.keys_reachable) << seen.lost;
        // The whole client area is on one monitor.
        RECT work = kv::WorkAreaShowing(seen.client);
        EXPECT_TRUE(seen.client.left >= work.left && seen.client.top >= work.top &&
                    seen.client.right <= work.right && seen.client.bottom <= work.bottom)
            << "client area " << Text(seen.client) << ", work area " << Text(work);
    }
}

// With no position the keypad opens centred on the primary monitor, also
// when the host's window, which owns it, stands on the other monitor.
TEST_F(TwoMonitors, WithNoPositionItOpensCentredOnThePrimaryWhereverItsOwnerIs)
{
    MONITORINFO info;
    ASSERT_TRUE(kv::PrimaryMonitor(&info));
    const RECT primary = info.rcMonitor;
    const RECT other = EqualRect(&monitors[0], &primary) ? monitors[1] : monitors[0];
    HWND owner = OwnerWindow();
    RECT was;
    ASSERT_TRUE(GetWindowRect(owner, &was));
    ASSERT_TRUE(SetWindowPos(owner, NULL, other.left + 40, other.top + 40, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER));
    ASSERT_TRUE(OwnerActivate()) << "the owner did not become active on the other monitor";
    RECT on;
    GetWindowRect(owner, &on);
    kv::KeypadSeen seen = kv::OpenKeypadAt(NULL);
    SetWindowPos(owner, NULL, was.left, was.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ASSERT_TRUE(seen.painted) << "the keypad never stood painted";
    EXPECT_TRUE(on.left >= other.left && on.left < other.right && on.top >= other.top &&
                on.top < other.bottom)
        << "the owner " << Text(on) << " is not on the other monitor " << Text(other);
    long width = seen.window.right - seen.window.left;
    long height = seen.window.bottom - seen.window.top;
    EXPECT_EQ(primary.left + (primary.right - primary.left - width) / 2, seen.window.left)
        << "the window " << Text(seen.window) << " centred across the primary monitor "
        << Text(primary) << ", its owner at " << Text(on);
    EXPECT_EQ(primary.top + (primary.bottom - primary.top - height) / 2, seen.window.top)
        << "the window " << Text(seen.window) << " centred down the primary monitor "
        << Text(primary);
}

// A position with every key on the smaller monitor is used as it is, also
// where the keypad's margins reach past that monitor.
TEST_F(TwoMonitors, APositionWithEveryKeyOnAMonitorIsKept)
{
    kv::KeypadSeen centred = kv::OpenKeypadAt(NULL);
    ASSERT_TRUE(centred.painted) << "the keypad never stood painted";
    long keys_left = centred.keys.left - centred.window.left;
    long keys_bottom = centred.keys.bottom - centred.window.top;
    const struct {
        const char *what;
        long x, y;
    } cases[] = {
        {"well inside the smaller monitor", small.left + 100, small.top + 100},
        {"the keys on its left and bottom edges, the margins past them", small.left - keys_left,
         small.bottom - keys_bottom},
    };
    for (const auto &c : cases) {
        char position[64];
        snprintf(position, sizeof position, "%ld|%ld", c.x, c.y);
        SCOPED_TRACE(std::string(c.what) + ", position " + position);
        kv::KeypadSeen seen = kv::OpenKeypadAt(position);
        EXPECT_EQ(c.x, seen.window.left) << "the window's left edge";
        EXPECT_EQ(c.y, seen.window.top) << "the window's top edge";
        EXPECT_EQ(seen.key_count, seen.keys_reachable) << seen.lost;
    }
}

// By the primary monitor's bottom: a keypad whose keys would reach below
// its work area (under the taskbar, when there is one) moves up, the least
// distance that puts its client area in the work area; one whose keys all
// lie in the work area stays exactly where it was asked.
TEST_F(TwoMonitors, AKeypadMovesOffTheTaskbarAndOneClearOfItStays)
{
    MONITORINFO info;
    ASSERT_TRUE(kv::PrimaryMonitor(&info));
    const RECT &monitor = info.rcMonitor, &work = info.rcWork;
    long taskbar = TaskbarHeight();
    // Wine must show the taskbar the desktop was given, or this run tests
    // something else than it says.
    ASSERT_EQ(taskbar, monitor.bottom - work.bottom)
        << "rows of the primary monitor " << Text(monitor) << " below its work area " << Text(work)
        << ", with KEYVANE_TASKBAR " << taskbar;
    ASSERT_TRUE(work.left == monitor.left && work.top == monitor.top && work.right == monitor.right)
        << "the work area " << Text(work) << " is short of the monitor " << Text(monitor)
        << " elsewhere than at its bottom";
    printf("primary monitor %s, work area %s\n", Text(monitor).c_str(), Text(work).c_str());

    kv::KeypadSeen centred = kv::OpenKeypadAt(NULL);
    ASSERT_TRUE(centred.painted) << "the keypad never stood painted";
    long keys_bottom = centred.keys.bottom - centred.window.top;
    long x = monitor.left + 100;
    struct {
        const char *what;
        long past; // how far the keys' bottom edge would reach below the work area
        bool kept;
    } cases[] = {
        {"the OK key 20 rows under the taskbar (or off the monitor)", 20, false},
        {"the keys' last row under the taskbar", 1, false},
        {"the keys' bottom edge on the work area's", 0, true},
        {"clear of the taskbar", -150, true},
    };
    for (const auto &c : cases) {
        long y = work.bottom + c.past - keys_bottom;
        char position[64];
        snprintf(position, sizeof position, "%ld|%ld", x, y);
        SCOPED_TRACE(std::string(c.what) + ", position " + position);
        kv::KeypadSeen seen = kv::OpenKeypadAt(position);
        ASSERT_TRUE(seen.painted) << "the keypad never stood painted";
        EXPECT_EQ(seen.key_count, seen.keys_reachable) << seen.lost;
        EXPECT_LE(seen.keys.bottom, work.bottom)
            << "the keys' bottom edge, work area " << Text(work);
        EXPECT_EQ(x, seen.window.left) << "nothing asks the keypad to move sideways";
        if (c.kept)
            EXPECT_EQ(y, seen.window.top) << "every key lay in the work area";
        else
            EXPECT_EQ(work.bottom, seen.client.bottom)
                << "moved up the least distance, the client area " << Text(seen.client)
                << " ends on the work area's bottom";
    }
}

} // namespace
