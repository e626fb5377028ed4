// The sunken bevel that the keypad paints round its display, in fixed
// client pixels: an inner and an outer rectangle, dark above and to the
// left, light below and right. Each line runs from (left, top) to (right,
// bottom), or, with direction 1, from (left, bottom) up to (right, top).
// The benchmark's dialogs draw the same lines.
#ifndef KEYVANE_BEVEL_H
#define KEYVANE_BEVEL_H

enum : unsigned long {
    kBevelBlack = 0x000000UL,
    kBevelGrey = 0xB1B1B1UL,
    kBevelWhite = 0xFFFFFFUL
};

// clang-format off
static const struct {
    int left, top, right, bottom, direction;
    unsigned long colour; // 0x00BBGGRR, as the platform's COLORREF
} kBevelLines[8] = {
    {60, 6, 244, 6, 0, kBevelBlack},
    {60, 6, 60, 30, 1, kBevelBlack},
    {244, 6, 244, 30, 1, kBevelGrey},
    {60, 30, 244, 30, 0, kBevelGrey},
    {60, 5, 245, 5, 0, kBevelBlack},
    {60, 5, 60, 31, 1, kBevelBlack},
    {245, 5, 245, 31, 1, kBevelWhite},
    {60, 31, 245, 31, 0, kBevelWhite},
};
// clang-format on

#endif
