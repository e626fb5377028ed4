// Resource and control identifiers, shared by the resource script and the code.
#ifndef KEYVANE_RESOURCE_H
#define KEYVANE_RESOURCE_H

// Strings the host reads: the plug-in's name, a blank, the feature string.
#define IDS_PLUGIN_NAME 128
#define IDS_BLANK       129
#define IDS_FEATURES    131

// External function names. The host reads them from IDS_FN_BASE on and
// passes the index of the name a calculation called: each name's id is
// IDS_FN_BASE plus its function's index, which is written here alone
// (plugin.h takes the indexes from these ids).
#define IDS_FN_BASE       144
#define IDS_FN_VERSION    (IDS_FN_BASE + 0)
#define IDS_FN_NUMPAD     (IDS_FN_BASE + 2)
#define IDS_FN_POSITION   (IDS_FN_BASE + 3)
#define IDS_FN_SETCAPTION (IDS_FN_BASE + 4)

// The keypad dialog template.
#define IDD_NUMPAD 1112

// Keypad controls: the display and the hidden edit that keeps the focus.
#define IDC_DISPLAY     101
#define IDC_FOCUSHOLDER 1000

// Digit keys; 119 is not used.
#define IDC_KEY7 116
#define IDC_KEY8 117
#define IDC_KEY9 118
#define IDC_KEY4 120
#define IDC_KEY5 121
#define IDC_KEY6 122
#define IDC_KEY1 123
#define IDC_KEY2 124
#define IDC_KEY3 125
#define IDC_KEY0 126

// Editing and closing keys.
#define IDC_KEYPOINT 127
#define IDC_KEYBACK  111
#define IDC_KEYPLUS  3001
#define IDC_KEYMINUS 3002
#define IDC_KEYESC   130
#define IDC_KEYOK    3000

#endif
