// What each key does to the keypad's entry, one row a case: the one table
// of the keypad's editing that the native keypad tests (the plug-in's
// window-free applykey) and the Windows keypad tests (the real keypad of
// the built DLL) both read. Keys are the characters the host's list of keys
// (keys.h) scripts them with: '0'..'9', '.', '<' backspace, '+', '-', 'K'
// OK, 'E' ESC.
#ifndef KEYVANE_KEYEDITS_H
#define KEYVANE_KEYEDITS_H

namespace kv {

struct KeyEdit {
    const char *before;  // the display before the key, reached by pressing its characters
    char key;            // the key pressed
    const char *shown;   // what the key sets the display to; nullptr: nothing, it keeps before
    const char *working; // the plug-in's working text afterwards, which only the native tests see
    const char *answer;  // what Kvan_Numpad answers; for a key that goes on, once OK follows
};

// A key that sets the display to nothing.
const char *const kNoShow = nullptr;

// clang-format off
const KeyEdit kKeyEdits[] = {
    // Digits append.
    {"", '7', "7", "7", "7"},
    {"0", '0', "00", "00", "00"},
    {"-", '5', "-5", "-5", "-5"},
    {".", '3', ".3", ".3", ".3"},
    {"12", '9', "129", "129", "129"},
    {"12.", '5', "12.5", "12.5", "12.5"},
    // "." only where the entry has none.
    {"", '.', ".", ".", "."},
    {"12", '.', "12.", "12.", "12."},
    {"+", '.', "+.", "+.", "+."},
    {"1.5", '.', kNoShow, "1.5", "1.5"},
    {"12.", '.', kNoShow, "12.", "12."},
    {".", '.', kNoShow, ".", "."},
    {"-.5", '.', kNoShow, "-.5", "-.5"},
    // Backspace takes the last character away.
    {"12.", '<', "12", "12", "12"},
    {"-", '<', "", "", ""},
    {"", '<', "", "", ""},
    // A sign goes in front, in the display only, or replaces the other one.
    {"", '+', "+", "", "+"},
    {"12", '+', "+12", "12", "+12"},
    {".", '+', "+.", ".", "+."},
    {"-12", '+', "+12", "+12", "+12"},
    {"-", '+', "+", "+", "+"},
    {"+12", '+', kNoShow, "+12", "+12"},
    {"+", '+', kNoShow, "+", "+"},
    {"", '-', "-", "", "-"},
    {"12", '-', "-12", "12", "-12"},
    {"0.5", '-', "-0.5", "0.5", "-0.5"},
    {"+12", '-', "-12", "-12", "-12"},
    {"+", '-', "-", "-", "-"},
    {"-12", '-', kNoShow, "-12", "-12"},
    // OK answers the entry, ESC nothing; both empty the display.
    {"-", 'K', "", "-", "-"},
    {".", 'K', "", ".", "."},
    {"", 'K', "", "", ""},
    {"12.", 'K', "", "12.", "12."},
    {"-0.25", 'K', "", "-0.25", "-0.25"},
    {"-12.5", 'K', "", "-12.5", "-12.5"},
    {"123", 'E', "", "123", ""},
    {"12.5", 'E', "", "12.5", ""},
    {"", 'E', "", "", ""},
};
// clang-format on

// Whether the key ends the keypad.
inline bool KeyEnds(char key)
{
    return key == 'K' || key == 'E';
}

} // namespace kv

#endif
