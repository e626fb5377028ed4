// Where the keypad opens: centred on its rectangle of reference unless a
// one-shot position is set (Placement), and where a one-shot position
// leaves it (Reach): kept when every key lies in the work area of the
// monitor it would stand on, else moved the least distance that puts the
// client area in that work area. Each is checked against the tables here
// and against the rule's model (placementrule.h). For a one-shot position
// the keypad's geometry is wine's: a 270 by 350 window whose client area
// starts 3 right of and 22 below its corner and whose keys start 10 right
// of and 53 below it.
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "keypad.h"
#include "monitors.h"
#include "placementrule.h"

namespace {

// The layouts' types and answers by name; the helpers are called as kv::.
using kv::kAllAnswers;
using kv::kNoAnswer;
using kv::kNoMonitorFunctions;
using kv::kNoWorkArea;
using kv::Layout;

// With both coordinates set the position is used as given; otherwise the
// keypad is centred on the rectangle of reference, as the rule's model
// centres it too.
TEST(Placement, KeypadIsCentredUnlessBothCoordinatesAreSet)
{
    // clang-format off
    struct PlaceCase {
        PadRect reference, keypad;
        int32_t x, y;
        int32_t place_x, place_y;
        int used;
    } cases[] = {
        {{0, 0, 1024, 768}, {100, 100, 400, 500}, -1, -1, 362, 184, 0},
        {{10, 20, 305, 420}, {0, 0, 300, 400}, -1, -1, 8, 20, 0},
        {{0, 0, 1024, 768}, {100, 100, 400, 500}, 200, 150, 200, 150, 1},
        {{0, 0, 1024, 768}, {100, 100, 400, 500}, 200, -1, 362, 184, 0},
        {{0, 0, 1024, 768}, {100, 100, 400, 500}, -1, 150, 362, 184, 0},
        {{0, 0, 295, 295}, {0, 0, 300, 300}, -1, -1, -2, -2, 0}, // room -5 halves to -2
        {{-100, -50, 195, 245}, {7, 7, 307, 307}, -1, -1, -102, -52, 0},
        {{0, 0, 1024, 768}, {0, 0, 300, 400}, 0, 0, 0, 0, 1},
        // Kept as set, off the reference too: whether the keys can be reached is
        // reachkeypad's to decide, after placekeypad.
        {{0, 0, 1024, 768}, {0, 0, 300, 400}, -5000, -7, -5000, -7, 1},
        {{0, 0, 1024, 768}, {0, 0, 300, 400}, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 1},
        {{0, 0, 1024, 768}, {0, 0, 300, 400}, -2, -1, 362, 184, 0},
    };
    // clang-format on
    for (const PlaceCase &c : cases) {
        int32_t x = 12345, y = 12345;
        int used = placekeypad(&c.reference, &c.keypad, c.x, c.y, &x, &y);
        EXPECT_EQ(c.used, used) << "used, for position " << c.x << "/" << c.y;
        EXPECT_EQ(c.place_x, x) << "x, for reference left " << c.reference.left << " and position "
                                << c.x << "/" << c.y;
        EXPECT_EQ(c.place_y, y) << "y, for reference top " << c.reference.top << " and position "
                                << c.x << "/" << c.y;
        if (!c.used) {
            kv::Corner model = kv::CentredCorner(c.reference, c.keypad);
            EXPECT_TRUE(model.x == c.place_x && model.y == c.place_y)
                << "the model centres it at " << model.x << "|" << model.y << " for reference "
                << c.reference.left << ", " << c.reference.top;
        }
    }
}

// Rectangles at the ends of the range overflow every difference; the
// plug-in must centre the keypad where the model's wrapped arithmetic does,
// and no undefined arithmetic may run.
TEST(Placement, ExtremeRectanglesWrapWithoutUndefinedArithmetic)
{
    const int32_t ends[] = {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX};
    for (int32_t a : ends) {
        for (int32_t b : ends) {
            PadRect p = {a, b, b, a};
            PadRect d = {b, a, a, b};
            kv::Corner model = kv::CentredCorner(p, d);
            int32_t x, y;
            EXPECT_EQ(0, placekeypad(&p, &d, -1, -1, &x, &y));
            EXPECT_EQ(model.x, x) << "x for ends " << a << ", " << b;
            EXPECT_EQ(model.y, y) << "y for ends " << a << ", " << b;
        }
    }
}

// The keypad as it stands at (100, 100) before it is placed.
const PadRect kWindow = {100, 100, 370, 450};
const PadRect kClient = {103, 122, 367, 447};
const PadRect kKeys = {110, 153, 360, 439};

// The same keypad standing with its corner at (left, top).
PadRect Shifted(const PadRect &r, int64_t left, int64_t top)
{
    int64_t dx = left - kWindow.left, dy = top - kWindow.top;
    return {(int32_t)(r.left + dx), (int32_t)(r.top + dy), (int32_t)(r.right + dx),
            (int32_t)(r.bottom + dy)};
}

// Where the plug-in's code puts the corner for the one-shot position x|y
// when the platform gives area as the work area of the keypad's monitor:
// only the first area the platform gave counts.
kv::Corner PluginCornerIn(const PadRect &area, int32_t x, int32_t y,
                          const PadRect &window = kWindow, const PadRect &client = kClient,
                          const PadRect &keys = kKeys)
{
    PadRect areas[kAreaCount] = {area, {0, 0, 1280, 1024}, {0, 0, 1280, 1024}};
    kv::Corner corner = {x, y};
    reachkeypad(&window, &client, &keys, areas, &corner.x, &corner.y);
    return corner;
}

// Where the rule's model puts it, and why.
kv::Reached ModelReachIn(const PadRect &area, int32_t x, int32_t y)
{
    return kv::ModelReach(kv::Across(kWindow, kClient, kKeys, area),
                          kv::Down(kWindow, kClient, kKeys, area), x, y);
}

struct AreaCase {
    const char *what;
    PadRect area; // left, top, right, bottom
    int32_t x, y; // the one-shot position
    int32_t place_x, place_y;
};

// In a 1280 by 1024 area the corner goes to -3 or 1013 across (client area
// on the left or right edge) and -22 or 677 down (top or bottom edge).
const AreaCase kAreaCases[] = {
    {"inside", {0, 0, 1280, 1024}, 120, 80, 120, 80},
    {"title bar and border off on purpose", {0, 0, 1280, 1024}, -3, -22, -3, -22},
    {"keys on the left and top edges, margins off", {0, 0, 1280, 1024}, -10, -53, -10, -53},
    {"keys on the right and bottom edges", {0, 0, 1280, 1024}, 1020, 685, 1020, 685},
    {"client area on the right and bottom edges", {0, 0, 1280, 1024}, 1013, 677, 1013, 677},
    {"a key 1 off the left edge", {0, 0, 1280, 1024}, -11, 80, -3, 80},
    {"a key 1 off the top edge", {0, 0, 1280, 1024}, 80, -54, 80, -22},
    {"a key 1 off the right edge", {0, 0, 1280, 1024}, 1021, 80, 1013, 80},
    {"a key 1 off the bottom edge", {0, 0, 1280, 1024}, 80, 686, 80, 677},
    {"partly off the right and bottom", {0, 0, 1280, 1024}, 1200, 900, 1013, 677},
    {"partly off the left and top", {0, 0, 1280, 1024}, -200, -150, -3, -22},
    {"wholly off the top left", {0, 0, 1280, 1024}, -5000, -5000, -3, -22},
    {"wholly off the bottom right", {0, 0, 1280, 1024}, 99999, 99999, 1013, 677},
    {"wholly off the right, beyond wine's 16 bits", {0, 0, 1280, 1024}, 40000, 100, 1013, 100},
    {"wholly off below", {0, 0, 1280, 1024}, 500, 5000, 500, 677},
    {"x at INT32_MIN, y at INT32_MAX", {0, 0, 1280, 1024}, INT32_MIN, INT32_MAX, -3, 677},
    {"x at INT32_MAX, y at INT32_MIN", {0, 0, 1280, 1024}, INT32_MAX, INT32_MIN, 1013, -22},
    {"both at INT32_MIN", {0, 0, 1280, 1024}, INT32_MIN, INT32_MIN, -3, -22},
    {"both at INT32_MAX", {0, 0, 1280, 1024}, INT32_MAX, INT32_MAX, 1013, 677},
    {"an area at negative coordinates", {-1920, -1080, 0, 0}, -5000, 500, -1923, -347},
    {"keys on a negative area's left edge", {-1920, 0, 0, 1080}, -1930, -53, -1930, -53},
    // Areas smaller than the client area (264 by 325).
    {"area smaller both ways", {0, 0, 200, 300}, 50, 50, -3, -22},
    {"area smaller both ways, client area at its corner", {0, 0, 200, 300}, -3, -22, -3, -22},
    {"area smaller both ways, far off", {0, 0, 200, 300}, INT32_MAX, INT32_MIN, -3, -22},
    {"area narrower only", {0, 0, 200, 1024}, 50, 80, -3, 80},
    {"area lower only", {0, 0, 1280, 300}, 1200, 80, 1013, -22},
    {"area as wide as the keys, keys in it", {0, 0, 250, 1024}, -10, 80, -10, 80},
    {"area as wide as the keys, a key out", {0, 0, 250, 1024}, -11, 80, -3, 80},
    // Areas at the ends of the 32-bit range.
    {"area ending at x -1, y -1", {INT32_MIN, INT32_MIN, -1, -1}, 0, 0, -268, -348},
    {"area ending at INT32_MAX",
     {INT32_MAX - 999, INT32_MAX - 999, INT32_MAX, INT32_MAX},
     0,
     0,
     INT32_MAX - 1002,
     INT32_MAX - 1021},
    {"area ending at INT32_MAX, off its end",
     {INT32_MAX - 999, INT32_MAX - 999, INT32_MAX, INT32_MAX},
     INT32_MAX,
     INT32_MAX,
     INT32_MAX - 267,
     INT32_MAX - 347},
    {"area shorter than the client area at INT32_MIN",
     {INT32_MIN, INT32_MIN, INT32_MIN + 100, INT32_MIN + 100},
     0,
     0,
     INT32_MIN,
     INT32_MIN},
    {"keys in an area spanning the whole range",
     {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
     -300,
     -400,
     -300,
     -400},
};

// The plug-in gives each row's answer, and so does the tests' model of the
// rule, which the checks over many positions below and the fuzz target hold
// the plug-in to.
TEST(Reach, OneShotPositionIsKeptOrMovedTheLeastDistanceIntoTheArea)
{
    for (const AreaCase &c : kAreaCases) {
        kv::Corner plugin = PluginCornerIn(c.area, c.x, c.y);
        EXPECT_EQ(c.place_x, plugin.x) << c.what << ": x for position " << c.x << "|" << c.y;
        EXPECT_EQ(c.place_y, plugin.y) << c.what << ": y for position " << c.x << "|" << c.y;
        kv::Reached model = ModelReachIn(c.area, c.x, c.y);
        EXPECT_TRUE(model.x == c.place_x && model.y == c.place_y)
            << c.what << ": the model places " << c.x << "|" << c.y << " at " << model.x << "|"
            << model.y;
    }
}

// Only the position asked for counts, not where the keypad stands before
// it is placed, down to the ends of the range.
TEST(Reach, WhereTheKeypadStandsBeforehandDoesNotMatter)
{
    const int64_t corners[][2] = {
        {0, 0},
        {-5000, 7000},
        {INT32_MIN, INT32_MIN},
        {INT32_MAX - 270, INT32_MAX - 350},
        {INT32_MIN, INT32_MAX - 350},
    };
    for (const auto &corner : corners) {
        PadRect window = Shifted(kWindow, corner[0], corner[1]);
        PadRect client = Shifted(kClient, corner[0], corner[1]);
        PadRect keys = Shifted(kKeys, corner[0], corner[1]);
        for (const AreaCase &c : kAreaCases) {
            kv::Corner plugin = PluginCornerIn(c.area, c.x, c.y, window, client, keys);
            EXPECT_EQ(c.place_x, plugin.x)
                << c.what << ", keypad standing at " << corner[0] << ", " << corner[1];
            EXPECT_EQ(c.place_y, plugin.y)
                << c.what << ", keypad standing at " << corner[0] << ", " << corner[1];
        }
    }
}

// The areas are taken best first; one of no size is one the platform did
// not give, and with none the position stays exactly as asked.
TEST(Reach, TheFirstAreaWithASizeIsUsedAndWithNoneThePositionStays)
{
    const PadRect none = {0, 0, 0, 0}, small = {0, 0, 640, 480}, large = {0, 0, 1280, 1024};
    const struct {
        const char *what;
        PadRect areas[kAreaCount];
        int32_t place_x, place_y; // for the position 1200|900
    } cases[] = {
        {"the monitor's", {small, large, large}, 373, 133},
        {"the primary work area", {none, small, large}, 373, 133},
        {"the screen", {none, none, small}, 373, 133},
        {"empty across", {{0, 0, 0, 480}, {100, 100, 100, 100}, small}, 373, 133},
        {"empty down", {{0, 0, 640, 0}, small, large}, 373, 133},
        {"backwards", {{640, 480, 0, 0}, none, small}, 373, 133},
        {"none at all", {none, none, none}, 1200, 900},
        {"none at all, backwards", {{1, 1, 0, 0}, {5, 0, 5, 9}, {0, 7, 9, 7}}, 1200, 900},
    };
    for (const auto &c : cases) {
        int32_t x = 1200, y = 900;
        reachkeypad(&kWindow, &kClient, &kKeys, c.areas, &x, &y);
        EXPECT_EQ(c.place_x, x) << c.what;
        EXPECT_EQ(c.place_y, y) << c.what;
    }
}

// The window's rectangle at the asked position keeps the window's size and
// stops at the ends of the 32-bit range.
TEST(Reach, TheWindowAtThePositionIsClampedToThe32BitRange)
{
    const struct {
        int32_t x, y;
        PadRect at;
    } cases[] = {
        {120, 80, {120, 80, 390, 430}},
        {-5000, -270, {-5000, -270, -4730, 80}},
        {INT32_MAX, INT32_MAX, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}},
        {INT32_MAX - 270,
         INT32_MAX - 351,
         {INT32_MAX - 270, INT32_MAX - 351, INT32_MAX, INT32_MAX - 1}},
        {INT32_MAX - 269, 0, {INT32_MAX - 269, 0, INT32_MAX, 350}},
        {INT32_MIN, INT32_MIN, {INT32_MIN, INT32_MIN, INT32_MIN + 270, INT32_MIN + 350}},
    };
    for (const auto &c : cases) {
        PadRect at;
        keypadat(&kWindow, c.x, c.y, &at);
        EXPECT_TRUE(at.left == c.at.left && at.top == c.at.top && at.right == c.at.right &&
                    at.bottom == c.at.bottom)
            << c.x << "|" << c.y << ": got " << at.left << ", " << at.top << ", " << at.right
            << ", " << at.bottom;
    }
    // A window of negative size (no real one has it) is held at the other end.
    PadRect backwards = {100, 100, 50, 40}, at;
    keypadat(&backwards, INT32_MIN + 10, INT32_MIN + 10, &at);
    EXPECT_EQ(INT32_MIN, at.right);
    EXPECT_EQ(INT32_MIN, at.bottom);
}

// Monitor layouts, each monitor's rectangle and work area.
const Layout kOne = {1, {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}}};
// A 1024 by 768 monitor right of a 1280 by 1024 primary one, tops aligned:
// the band x 1280..2304, y 768..1024 belongs to no monitor.
const Layout kRight = {
    2, {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{1280, 0, 2304, 768}, {1280, 0, 2304, 768}}}};
// The same monitor left of the primary one: the band is x -1024..0.
const Layout kLeft = {
    2, {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{-1024, 0, 0, 768}, {-1024, 0, 0, 768}}}};
// A 1024 by 768 monitor above the primary one.
const Layout kAbove = {
    2, {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{0, -768, 1024, 0}, {0, -768, 1024, 0}}}};
// Taskbars 40 pixels high at the bottom, 60 wide at the left.
const Layout kBarBelow = {1, {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}}};
const Layout kBarLeft = {1, {{{0, 0, 1280, 1024}, {60, 0, 1280, 1024}}}};
// Two monitors with taskbars, the primary one's at the bottom.
const Layout kRightWithBars = {
    2, {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 2304, 768}, {1280, 30, 2304, 768}}}};
// A monitor smaller than the keypad's client area, right of the primary.
const Layout kTiny = {
    2, {{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}}, {{1280, 0, 1480, 300}, {1280, 0, 1480, 300}}}};

struct LayoutCase {
    const char *what;
    const Layout *layout;
    kv::Answers answers;
    int32_t x, y;
    int32_t place_x, place_y;
};

// Keys in a 1024 by 768 area at (1280, 0) need the corner at x 1270..2044,
// y -53..429; the client area goes to x 1277 or 2037, y -22 or 421.
const LayoutCase kLayoutCases[] = {
    {"one monitor, inside", &kOne, kAllAnswers, 120, 80, 120, 80},
    {"one monitor, off the bottom right", &kOne, kAllAnswers, 1200, 900, 1013, 677},
    {"in the band below the smaller monitor", &kRight, kAllAnswers, 1500, 900, 1500, 421},
    {"half in the band", &kRight, kAllAnswers, 1500, 600, 1500, 421},
    {"keys on the smaller monitor's bottom edge", &kRight, kAllAnswers, 1500, 429, 1500, 429},
    {"a key 1 below the smaller monitor", &kRight, kAllAnswers, 1500, 430, 1500, 421},
    {"far off the bottom right", &kRight, kAllAnswers, 99999, 99999, 2037, 421},
    {"off the smaller monitor's right edge", &kRight, kAllAnswers, 3000, 100, 2037, 100},
    {"off the primary's bottom, left of the band", &kRight, kAllAnswers, 900, 2000, 900, 677},
    {"straddling, more on the smaller monitor", &kRight, kAllAnswers, 1150, 100, 1277, 100},
    {"straddling, more on the primary", &kRight, kAllAnswers, 1100, 100, 1013, 100},
    {"straddling in the band's corner", &kRight, kAllAnswers, 1200, 700, 1013, 677},
    {"in the band of a monitor on the left", &kLeft, kAllAnswers, -800, 900, -800, 421},
    {"off the left monitor's left edge", &kLeft, kAllAnswers, -5000, 100, -1027, 100},
    {"on the left monitor", &kLeft, kAllAnswers, -600, 200, -600, 200},
    {"straddling, more on the left monitor", &kLeft, kAllAnswers, -150, 100, -267, 100},
    {"on the monitor above", &kAbove, kAllAnswers, 100, -700, 100, -700},
    {"off the top of the monitor above", &kAbove, kAllAnswers, 100, -2000, 100, -790},
    {"right of the monitor above", &kAbove, kAllAnswers, 1100, -500, 757, -500},
    {"keys above the bottom taskbar", &kBarBelow, kAllAnswers, 100, 645, 100, 645},
    {"OK under the bottom taskbar", &kBarBelow, kAllAnswers, 100, 700, 100, 637},
    {"keys right of the left taskbar", &kBarLeft, kAllAnswers, 50, 100, 50, 100},
    {"a key under the left taskbar", &kBarLeft, kAllAnswers, 20, 100, 57, 100},
    {"the smaller monitor's work area", &kRightWithBars, kAllAnswers, 1500, -40, 1500, 8},
    {"a monitor smaller than the client area", &kTiny, kAllAnswers, 1290, 10, 1277, -22},
    {"INT32_MAX|INT32_MAX", &kRight, kAllAnswers, INT32_MAX, INT32_MAX, 2037, 421},
    {"INT32_MIN|INT32_MIN", &kRight, kAllAnswers, INT32_MIN, INT32_MIN, -3, -22},
    {"INT32_MIN|INT32_MAX", &kLeft, kAllAnswers, INT32_MIN, INT32_MAX, -1027, 421},
    {"INT32_MAX|INT32_MIN", &kAbove, kAllAnswers, INT32_MAX, INT32_MIN, 757, -790},
    // Without the monitor functions: the primary monitor's work area.
    {"no monitor functions, band", &kRightWithBars, kNoMonitorFunctions, 1500, 900, 1013, 637},
    {"no monitor functions, inside", &kRightWithBars, kNoMonitorFunctions, 120, 80, 120, 80},
    {"no monitor functions, a key under the taskbar", &kRightWithBars, kNoMonitorFunctions, 120,
     700, 120, 637},
    // Without a work area either: the primary screen.
    {"no work area, off the bottom", &kRightWithBars, kNoWorkArea, 120, 700, 120, 677},
    {"no work area, inside", &kRightWithBars, kNoWorkArea, 120, 80, 120, 80},
    // Nothing at all: the position as given.
    {"nothing, inside", &kRight, kNoAnswer, 120, 80, 120, 80},
    {"nothing, in the band", &kRight, kNoAnswer, 1500, 900, 1500, 900},
    {"nothing, far off", &kRight, kNoAnswer, INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX},
};

TEST(Reach, OneShotPositionOnTheMonitorItWouldStandOn)
{
    for (const LayoutCase &c : kLayoutCases) {
        kv::Corner plugin =
            kv::PluginPlaces(*c.layout, c.answers, kWindow, kClient, kKeys, c.x, c.y).corner;
        EXPECT_EQ(c.place_x, plugin.x) << c.what << ": x for position " << c.x << "|" << c.y;
        EXPECT_EQ(c.place_y, plugin.y) << c.what << ": y for position " << c.x << "|" << c.y;
        kv::Reached model =
            kv::ModelPlaces(*c.layout, c.answers, kWindow, kClient, kKeys, c.x, c.y).corner;
        EXPECT_TRUE(model.x == c.place_x && model.y == c.place_y)
            << c.what << ": the model places " << c.x << "|" << c.y << " at " << model.x << "|"
            << model.y;
    }
}

// The model of the platform's choice that the table relies on.
TEST(Reach, TheMonitorModelChoosesByOverlapThenDistance)
{
    EXPECT_EQ(1, kv::MonitorFor(kRight, {1150, 100, 1420, 450})); // 140 columns against 130
    EXPECT_EQ(0, kv::MonitorFor(kRight, {1100, 100, 1370, 450}));
    EXPECT_EQ(1, kv::MonitorFor(kRight, {1500, 900, 1770, 1250})); // 132 below it, 220 right of 0
    EXPECT_EQ(0, kv::MonitorFor(
                     kRight, {1290, 1100, 1560, 1450})); // 10 right of and 76 below 0, 332 below 1
    EXPECT_EQ(0, kv::MonitorFor(kLeft, {INT32_MAX, 0, INT32_MAX, 350}));
}

// Over positions and areas at and near the 32-bit ends (where UBSan would
// see any overflow), the plug-in places the keypad as the rule's model does:
// the position itself when all keys are in the area; otherwise, along each
// axis, the client area moved only as far as the nearer edge of the area,
// or started where a shorter area does.
TEST(Reach, PluginAgreesWithTheModelAtAndNearThe32BitEnds)
{
    const int32_t positions[] = {INT32_MIN, INT32_MIN + 1, -40000,        -1,       0, 1, 1013,
                                 1014,      40000,         INT32_MAX - 1, INT32_MAX};
    const PadRect areas[] = {
        {0, 0, 1280, 1024},
        {-1920, -1080, 1280, 1024},
        {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, -1, -1},
        {INT32_MAX - 1000, INT32_MIN, INT32_MAX, INT32_MIN + 400},
        {0, 0, 264, 325},
        {0, 0, 263, 324},
    };
    for (const PadRect &area : areas) {
        for (int32_t x : positions) {
            for (int32_t y : positions) {
                kv::Corner plugin = PluginCornerIn(area, x, y);
                kv::Reached model = ModelReachIn(area, x, y);
                EXPECT_TRUE(plugin.x == model.x && plugin.y == model.y)
                    << "position " << x << "|" << y << " in the area " << area.left << ", "
                    << area.top << " to " << area.right << ", " << area.bottom << ": expected "
                    << model.x << "|" << model.y << " ("
                    << (model.kept ? "every key was in the area"
                                   : std::string("across, ") + kv::MoveName(model.across) +
                                         "; down, " + kv::MoveName(model.down))
                    << "), got " << plugin.x << "|" << plugin.y;
            }
        }
    }
}

} // namespace
