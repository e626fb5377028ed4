// The resources of the loaded plug-in as the platform's loader gives them
// to the database host and to the dialog manager: found by type, name and
// language, the strings the host reads loaded by their ids, and the keypad
// made from its template with every control the host drives. What each
// resource holds is the recording's (resources.rc.expected, windres' text
// of it, checked by pe_headers); the version block's values are
// frame_tests_version.cpp's.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "keys.h"

namespace {

std::string Spelled(LPCSTR name)
{
    return IS_INTRESOURCE(name) ? "#" + std::to_string((unsigned)(uintptr_t)name)
                                : std::string(name);
}

struct Found {
    std::string type, name;
    std::vector<WORD> languages;
};

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param)
{
    ((Found *)param)->languages.push_back(language);
    return TRUE;
}

BOOL CALLBACK AddName(HMODULE module, LPCSTR type, LPSTR name, LONG_PTR param)
{
    Found f;
    f.type = Spelled(type);
    f.name = Spelled(name);
    EnumResourceLanguagesA(module, type, name, AddLanguage, (LONG_PTR)&f);
    ((std::vector<Found> *)param)->push_back(f);
    return TRUE;
}

BOOL CALLBACK AddType(HMODULE module, LPSTR type, LONG_PTR param)
{
    EnumResourceNamesA(module, type, AddName, param);
    return TRUE;
}

// Each resource stands in one language, so that the loader's choice of
// language cannot pass it by, and loads there.
TEST(Resources, EachResourceLoadsInTheOneLanguageItIsTagged)
{
    std::vector<Found> found;
    EnumResourceTypesA(HostModule(), AddType, (LONG_PTR)&found);
    ASSERT_FALSE(found.empty()) << "expected resources, the loader found none";
    for (const Found &f : found) {
        SCOPED_TRACE("resource type " + f.type + " name " + f.name);
        ASSERT_EQ(1u, f.languages.size()) << "languages the resource stands in";
        LPCSTR type =
            f.type[0] == '#' ? MAKEINTRESOURCEA(atoi(f.type.c_str() + 1)) : f.type.c_str();
        LPCSTR name =
            f.name[0] == '#' ? MAKEINTRESOURCEA(atoi(f.name.c_str() + 1)) : f.name.c_str();
        HRSRC where = FindResourceExA(HostModule(), type, name, f.languages[0]);
        ASSERT_TRUE(where != NULL)
            << "FindResourceEx in language 0x" << std::hex << f.languages[0] << " found nothing";
        HGLOBAL loaded = LoadResource(HostModule(), where);
        EXPECT_TRUE(loaded != NULL && LockResource(loaded) != NULL) << "the data did not load";
        EXPECT_LT(0u, (unsigned)SizeofResource(HostModule(), where)) << "size of the data";
    }
}

// The strings the host reads before any function: the plug-in's name and
// its feature string. (The functions' names are found by every request the
// tests send by name.)
TEST(Resources, TheHostsStringsLoadByTheirIds)
{
    const struct {
        unsigned id;
        const char *what;
    } strings[] = {{kPluginNameString, "the plug-in's name"}, {kFeatureString, "feature string"}};
    for (const auto &s : strings) {
        char text[256];
        memset(text, 0x7F, sizeof text);
        int n = HostString(s.id, text, (int)sizeof text);
        EXPECT_LT(0, n) << s.what << " (string " << s.id << "): expected a text, LoadString gave "
                        << n << " characters";
    }
}

INT_PTR CALLBACK Quiet(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

std::string ClassOf(HWND window)
{
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The dialog manager makes the keypad from its template with the
// platform's dialog class, and each control the host finds by its own id
// (keys.h) is there, of the class the host drives it as.
TEST(Resources, TheKeypadTemplateMakesEveryControlTheHostDrives)
{
    HWND keypad = CreateDialogParamA(HostModule(), MAKEINTRESOURCEA(kKeypadDialog), NULL, Quiet, 0);
    ASSERT_TRUE(keypad != NULL) << "no dialog made from template " << kKeypadDialog << ", error "
                                << GetLastError();
    EXPECT_EQ(std::string(kDialogClass), ClassOf(keypad)) << "class of the keypad";
    // A key's label is the host's name for it too (the demo's --keys, the
    // person session's clicks): a key relabelled in the template and not
    // in host/keys.cpp would have the demo name a key that is not there.
    struct Control {
        int id;
        std::string what, cls;
        const char *label; // NULL: not checked
    };
    std::vector<Control> controls = {{kDisplay, "the display", "Static", NULL},
                                     {kFocusHolder, "the focus holder", "Edit", NULL}};
    for (const KeypadKey &k : kKeypadKeys)
        controls.push_back({k.id, std::string("key '") + k.key + "'", "Button", k.label});
    for (const Control &c : controls) {
        HWND control = GetDlgItem(keypad, c.id);
        EXPECT_TRUE(control != NULL) << c.what << ": expected a control with id " << c.id
                                     << " (host/keys.h), the template has none";
        if (control == NULL)
            continue;
        EXPECT_STRCASEEQ(c.cls.c_str(), ClassOf(control).c_str())
            << c.what << " (id " << c.id << "): class";
        if (c.label != NULL) {
            char text[64] = "";
            GetWindowTextA(control, text, sizeof text);
            EXPECT_STREQ(c.label, text)
                << c.what << " (id " << c.id << "): label in the template; the host's is "
                << "kKeypadKeys' in host/keys.cpp";
        }
    }
    DestroyWindow(keypad);
}

} // namespace
