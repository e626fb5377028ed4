// The keypad's controls by the ids its dialog template in the plug-in's
// resources gives them, as the host and a person see them: the keys by the
// character the tests script them with, the label the demo and the person
// test use, and the control id. Written here as the host's own, so that a
// wrong id in the plug-in shows as a key that is not there.
// And the keypad's editing, the one model of it that the fuzz target's
// oracle, the keypad tests and the demo share: what one key does to the
// working text, and, built on that, the entry as a person sees it.
#ifndef KEYVANE_KEYS_H
#define KEYVANE_KEYS_H

// The window class of the keypad, the platform's dialog class (its
// template names none): the name that GetClassNameA gives, which the
// window functions also take for the class's atom, 0x8002.
const char kDialogClass[] = "#32770";

enum KeypadControl {
    kKeypadDialog = 1112, // the dialog template
    kDisplay = 101,       // the display of the entry
    kFocusHolder = 1000,  // the hidden edit control that keeps the focus
    kKey0 = 126,
    kKey1 = 123,
    kKey2 = 124,
    kKey3 = 125,
    kKey4 = 120,
    kKey5 = 121,
    kKey6 = 122,
    kKey7 = 116,
    kKey8 = 117,
    kKey9 = 118,
    kKeyPoint = 127,
    kKeyBack = 111,
    kKeyPlus = 3001,
    kKeyMinus = 3002,
    kKeyEsc = 130,
    kKeyOk = 3000
};

struct KeypadKey {
    char key;          // '0'..'9', '.', '<' backspace, '+', '-', 'K' OK, 'E' ESC
    const char *label; // as the key is labelled; backspace is "<-"
    int id;
};
// In the order 0 to 9, ".", backspace, "+", "-", OK, ESC: the fuzz target
// of the keys picks a key from its input by its place here.
enum { kKeypadKeyCount = 16 };
extern const KeypadKey kKeypadKeys[kKeypadKeyCount];

// The id of the key for a character; 0 for any other character.
int KeypadKeyId(char key);
// The id of the key with this label, in any case; "BS" stands for
// backspace's "<-" too. 0 for any other text.
int KeypadKeyIdByLabel(const char *label);
// The label of the key with this id; "?" for an id no key carries.
const char *KeypadKeyLabel(int id);
// The character the tests script the key with this id by; 0 for an id no
// key carries.
char KeypadKeyCharacter(int id);

// The keypad's editing: digits append, "." only where the entry has none,
// "<-" takes the last character away, "+" and "-" put one sign in front and
// take the other away, OK answers the entry, ESC answers nothing. Each key
// works on the working text, the first 255 characters of the display: a
// sign can stand in front of 255 characters, and the next key sees the sign
// and the first 254 of them.
enum {
    kKeypadWorkingLength = 255,
    kKeypadEntryRoom = kKeypadWorkingLength + 2 // a sign, 255 characters, the NUL
};

// What one key does.
struct KeypadKeyEffect {
    int shows;                     // the key sets the display
    char shown[kKeypadEntryRoom];  // to this text
    int ends;                      // the key ends the keypad (OK, ESC)
    char answer[kKeypadEntryRoom]; // what Kvan_Numpad answers when it ends
};

// What the key with this id does to a working text; characters past the
// 255th are not looked at. An id that no key carries shows and ends
// nothing.
KeypadKeyEffect KeypadKeyOn(int id, const char *working);

// The entry as a person sees it, key by key.
struct KeypadEntry {
    char display[kKeypadEntryRoom]; // what the display shows
    int ended;                      // OK or ESC was pressed
    char answer[kKeypadEntryRoom];  // what Kvan_Numpad answers once ended
};

// An empty keypad, as each opens.
void KeypadEntryOpen(KeypadEntry *entry);
// The key with this id pressed. A key after OK or ESC, and an id that no
// key carries, change nothing.
void KeypadEntryPress(KeypadEntry *entry, int id);

#endif
