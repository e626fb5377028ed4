// The placement rule as the tests model it, once for all of them (the
// native tables, the fuzz target's oracle, the Windows tests and the
// person test's helper): where the keypad opens centred, where a one-shot
// position leaves it, and whether a person can reach a key. Centred, its
// corner is half the room left over on the rectangle of reference, each
// way. A one-shot position is kept when every key lies in the area;
// otherwise the keypad moves the least distance that puts its whole
// client area in it, and along an axis where the area is shorter than the
// client area, the client area starts where the area does.
//
// It takes any rectangle with left, top, right and bottom members (the
// plug-in's PadRect natively, Windows' RECT), computes in 64 bits, and
// needs neither the plug-in's headers nor the platform's, so it builds for
// the native tests and for Windows alike.
#ifndef KEYVANE_PLACEMENTRULE_H
#define KEYVANE_PLACEMENTRULE_H

#include <stdint.h>

namespace kv {

// v, or the end of the 32-bit range it lies beyond.
inline int32_t Clamp32(int64_t v)
{
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

// v cut to 32 bits, as the target machine's 32-bit arithmetic wraps it.
inline int32_t Wrap32(int64_t v)
{
    return (int32_t)(uint32_t)(uint64_t)v;
}

// to - from, wrapped to 32 bits: a rectangle's width or height, or a
// coordinate's offset from the window's corner (every one as small as a
// window's size).
inline int32_t Span(int64_t from, int64_t to)
{
    return Wrap32(to - from);
}

// Half of v, rounded toward zero: a room of -5 gives -2.
inline int64_t HalfTowardZero(int64_t v)
{
    return v < 0 ? -(-v / 2) : v / 2;
}

// The top-left corner of a window.
struct Corner {
    int32_t x, y;
};

// Where a keypad whose window rectangle is keypad opens with no one-shot
// position: centred on reference (its parent window, or the desktop), the
// room left over each way halved, all in 32 bits that wrap at the ends of
// the range.
template <class Rect> Corner CentredCorner(const Rect &reference, const Rect &keypad)
{
    int64_t room_x = Span(Span(keypad.left, keypad.right), Span(reference.left, reference.right));
    int64_t room_y = Span(Span(keypad.top, keypad.bottom), Span(reference.top, reference.bottom));
    return {Wrap32(reference.left + HalfTowardZero(room_x)),
            Wrap32(reference.top + HalfTowardZero(room_y))};
}

// Along one axis: the client area's and the keys' spans as offsets from
// the window's corner, and the area's span.
struct Axis {
    int64_t client_start, client_end, keys_start, keys_end, area_start, area_end;
};

// The axis that runs from each rectangle's start edge to its end edge.
template <class Rect, class Edge>
Axis Along(const Rect &window, const Rect &client, const Rect &keys, const Rect &area,
           Edge Rect::*start, Edge Rect::*end)
{
    return {Span(window.*start, client.*start),
            Span(window.*start, client.*end),
            Span(window.*start, keys.*start),
            Span(window.*start, keys.*end),
            area.*start,
            area.*end};
}

template <class Rect>
Axis Across(const Rect &window, const Rect &client, const Rect &keys, const Rect &area)
{
    return Along(window, client, keys, area, &Rect::left, &Rect::right);
}

template <class Rect>
Axis Down(const Rect &window, const Rect &client, const Rect &keys, const Rect &area)
{
    return Along(window, client, keys, area, &Rect::top, &Rect::bottom);
}

// With the corner at pos, the keys lie in the area along the axis: the
// end edges are exclusive, so keys ending where the area ends lie in it.
inline bool KeysIn(const Axis &a, int64_t pos)
{
    return pos + a.keys_start >= a.area_start && pos + a.keys_end <= a.area_end;
}

// What a keypad that has to move does along one axis.
enum Move {
    kStays,      // its client area already lies in the area along this axis
    kToStart,    // it moves in until the client area starts where the area does
    kToEnd,      // it moves in until the client area ends where the area does
    kShorterArea // the area is shorter than the client area: both start together
};

inline Move MoveOf(const Axis &a, int64_t pos)
{
    if (a.client_end - a.client_start > a.area_end - a.area_start)
        return kShorterArea;
    if (pos + a.client_start < a.area_start)
        return kToStart;
    if (pos + a.client_end > a.area_end)
        return kToEnd;
    return kStays;
}

inline const char *MoveName(Move move)
{
    switch (move) {
    case kToStart:
        return "moved in to the area's start";
    case kToEnd:
        return "moved in to the area's end";
    case kShorterArea:
        return "the client area starts where a shorter area does";
    default:
        return "the client area already in the area";
    }
}

// Where the corner goes along the axis for the move, in 64 bits.
inline int64_t CornerFor(const Axis &a, Move move, int64_t pos)
{
    switch (move) {
    case kToStart:
    case kShorterArea:
        return a.area_start - a.client_start;
    case kToEnd:
        return a.area_end - a.client_end;
    default:
        return pos;
    }
}

// The model's reach (the plug-in's is reachkeypad): where the keypad's
// corner goes for the one-shot position x|y, and why.
// A corner beyond 32 bits (only an area at the very end of the range,
// shorter than the client area, asks for one) stops at the range's end.
struct Reached {
    bool kept; // every key was in the area: the position as asked
    Move across, down;
    int32_t x, y;
};

inline Reached ModelReach(const Axis &across, const Axis &down, int32_t x, int32_t y)
{
    if (KeysIn(across, x) && KeysIn(down, y))
        return {true, kStays, kStays, x, y};
    Move move_x = MoveOf(across, x), move_y = MoveOf(down, y);
    return {false, move_x, move_y, Clamp32(CornerFor(across, move_x, x)),
            Clamp32(CornerFor(down, move_y, y))};
}

// The window's rectangle with its corner at x|y, its size kept and its far
// edges held at the end of the 32-bit range: the rectangle the platform is
// asked which monitor the keypad would stand on.
template <class Rect> Rect WindowAt(const Rect &window, int32_t x, int32_t y)
{
    Rect at = window;
    at.left = x;
    at.top = y;
    at.right = Clamp32((int64_t)x + Span(window.left, window.right));
    at.bottom = Clamp32((int64_t)y + Span(window.top, window.bottom));
    return at;
}

template <class Rect> bool HasSize(const Rect &r)
{
    return r.right > r.left && r.bottom > r.top;
}

// The area the keypad is placed in: the first of count, best first, that
// has a size; none (NULL) when none has, and then the position stays.
template <class Rect> const Rect *AreaUsed(const Rect *areas, int count)
{
    for (int i = 0; i < count; i++)
        if (HasSize(areas[i]))
            return &areas[i];
    return nullptr;
}

// A person can reach a key that lies wholly in the work area of the
// monitor showing it; work is that area, of no size where no monitor
// shows the key. Right and bottom are exclusive, as in a RECT, here and in
// KeysIn: a key whose right (bottom) equals the area's has its last column
// (row) on the area's last and is inside; one pixel further is outside.
template <class Rect> bool Reachable(const Rect &key, const Rect &work)
{
    return HasSize(work) && key.left >= work.left && key.top >= work.top &&
           key.right <= work.right && key.bottom <= work.bottom;
}

} // namespace kv

#endif
