#include <string.h>
#include <windows.h>

#include "numpad.h"
#include "plugin.h"
#include "resource.h"

void Display(FMHandle parameter, FMHandle result)
{
    // Only the parameter's length matters: the keypad always opens empty.
    if (parameterlength(parameter, kTextLimit) < 0) {
        writeResultText(result, kTextRefused, sizeof kTextRefused - 1);
        return;
    }
    memset(mystore, 0, sizeof mystore);
    // The host may make other requests while the keypad runs its loop, each
    // with a record of its own that ends with it: the answer goes through
    // this request's record, stored again once the keypad has closed.
    FMExternCallStruct *own = gFMExternCallPtr;
    DialogBoxParamA((HINSTANCE)own->instanceHandle, MAKEINTRESOURCEA(IDD_NUMPAD), GetActiveWindow(),
                    NumPadProc, 0);
    gFMExternCallPtr = own;
    // OK left the entry in mystore; ESC, or a keypad that could not open,
    // left it empty.
    writeResultText(result, mystore, (int32_t)strlen(mystore));
    memset(mystore, 0, sizeof mystore);
    memset(thevalue, 0, sizeof thevalue);
}
