// The keypad's keys by the character the tests script them with, the name
// the demo and the person test use, and the control id.
#ifndef KEYVANE_KEYS_H
#define KEYVANE_KEYS_H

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
