// Where a one-shot position leaves the keypad, on random monitors with
// random work areas, for random window, client and key rectangles and any
// position: where the tests' model of the rule (placementrule.h) puts it,
// each placed on the layout by monitors.h (PluginPlaces, ModelPlacesAmong).
// That is the position as asked, with every key in the work area used, or
// the whole client area in that work area (its top-left corner on the work
// area's, along an axis where the work area is shorter), moved no further
// than that; with no work area at all, the position as asked.
#include "fuzzcheck.h"
#include "keypad.h"
#include "monitors.h"

static PadRect ReadRect(kv::FuzzInput &in)
{
    PadRect r;
    r.left = (int32_t)in.Word();
    r.top = (int32_t)in.Word();
    r.right = (int32_t)in.Word();
    r.bottom = (int32_t)in.Word();
    return r;
}

// The corner along one axis is where the model puts it.
static void CheckAxis(const kv::Axis &a, kv::Move move, int32_t pos, int32_t want, int32_t got,
                      const char *name)
{
    FUZZ_CHECK(got == want,
               "%s: corner %d, client area %lld..%lld, keys %lld..%lld, area %lld..%lld, %s: "
               "expected %d, got %d",
               name, (int)pos, (long long)a.client_start, (long long)a.client_end,
               (long long)a.keys_start, (long long)a.keys_end, (long long)a.area_start,
               (long long)a.area_end, kv::MoveName(move), (int)want, (int)got);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kv::FuzzInput in = {data, size, 0};
    uint8_t mode = in.Byte();
    kv::Layout layout;
    layout.count = 1 + (mode & 3);
    kv::Answers answers = (kv::Answers)((mode >> 2) & 3);
    const int32_t x = (int32_t)in.Word(), y = (int32_t)in.Word();
    const PadRect window = ReadRect(in), client = ReadRect(in), keys = ReadRect(in);
    for (int i = 0; i < layout.count; i++) {
        layout.monitors[i].rect = ReadRect(in);
        layout.monitors[i].work = ReadRect(in);
    }

    const kv::PluginPlacement plugin =
        kv::PluginPlaces(layout, answers, window, client, keys, x, y);
    // The platform's areas are those of the plug-in's window, checked first
    // to be the model's.
    const kv::ModelPlacement model = kv::ModelPlacesAmong(plugin.areas, window, client, keys, x, y);
    const PadRect &at = plugin.at, &want_at = model.at;
    FUZZ_CHECK(at.left == want_at.left && at.top == want_at.top && at.right == want_at.right &&
                   at.bottom == want_at.bottom,
               "window %d, %d, %d, %d at %d|%d: expected %d, %d, %d, %d, got %d, %d, %d, %d",
               (int)window.left, (int)window.top, (int)window.right, (int)window.bottom, (int)x,
               (int)y, (int)want_at.left, (int)want_at.top, (int)want_at.right, (int)want_at.bottom,
               (int)at.left, (int)at.top, (int)at.right, (int)at.bottom);

    const int32_t px = plugin.corner.x, py = plugin.corner.y;
    if (!model.has_area) {
        FUZZ_CHECK(px == x && py == y, "no area: expected %d|%d as asked, got %d|%d", (int)x,
                   (int)y, (int)px, (int)py);
        return 0;
    }
    const kv::Reached &want = model.corner;
    if (want.kept) {
        FUZZ_CHECK(px == x && py == y,
                   "every key in the area at %d|%d: expected it kept, got %d|%d", (int)x, (int)y,
                   (int)px, (int)py);
        return 0;
    }
    CheckAxis(model.across, want.across, x, want.x, px, "across");
    CheckAxis(model.down, want.down, y, want.y, py, "down");
    return 0;
}
