// The keypad's controls by the ids its dialog template in the plug-in's
// resources gives them, as the host and a person see them: the keys by the
// character the tests script them with, the name the demo and the person
// test use, and the control id. Written here as the host's own, so that a
// wrong id in the plug-in shows as a key that is not there.
#ifndef KEYVANE_KEYS_H
#define KEYVANE_KEYS_H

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
    char key;         // '0'..'9', '.', '<' backspace, '+', '-', 'K' OK, 'E' ESC
    const char *name; // as the key is labelled; backspace is "<-"
    int id;
};
enum { kKeypadKeyCount = 16 };
extern const KeypadKey kKeypadKeys[kKeypadKeyCount];

// The id of the key for a character; 0 for any other character.
int KeypadKeyId(char key);
// The id of the key with this name, in any case; "BS" names backspace too.
// 0 for any other name.
int KeypadKeyNamed(const char *name);
// The name of the key with this id; "?" for an id no key carries.
const char *KeypadKeyName(int id);

#endif
