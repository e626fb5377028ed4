// The ids of the keypad's sixteen keys as the plug-in's resources number
// them (resource.h), once for the tests that run its window-free code (the
// native keypad tests and the fuzz target of the keys): in the order 0 to
// 9, ".", backspace, "+", "-", OK, ESC, by which the fuzz target's inputs
// pick a key.
#ifndef KEYVANE_KEYIDS_H
#define KEYVANE_KEYIDS_H

#include "resource.h"

namespace kv {

enum { kKeyIdCount = 16 };
const unsigned short kKeyIds[kKeyIdCount] = {IDC_KEY0,    IDC_KEY1,     IDC_KEY2,     IDC_KEY3,
                                             IDC_KEY4,    IDC_KEY5,     IDC_KEY6,     IDC_KEY7,
                                             IDC_KEY8,    IDC_KEY9,     IDC_KEYPOINT, IDC_KEYBACK,
                                             IDC_KEYPLUS, IDC_KEYMINUS, IDC_KEYOK,    IDC_KEYESC};

// Whether one of the sixteen keys carries the id.
inline bool IsKeyId(unsigned id)
{
    for (unsigned short k : kKeyIds) {
        if (k == id)
            return true;
    }
    return false;
}

} // namespace kv

#endif
