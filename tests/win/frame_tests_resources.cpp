// The resources of the loaded plug-in, read the way the database host and
// the platform read them: the string table and the keypad's dialog
// template, each parsed from its raw bytes as well, and the raw tree of the
// version block (its values as the version API reads them are
// frame_tests_version.cpp's).
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"

namespace {

// Decodes the plug-in's resources by hand and compares them with tables of expected values. The
// enumeration helpers first pin down which names and languages exist, then ResourceBytes hands
// back a byte range that a Reader walks from front to back. Reads depend on their order, since
// each one moves the Reader's position. A read past the end yields zero and sets a flag that stays
// set, so a test can read a whole group of fields and check the flag once afterwards. Only the
// first string test goes through the platform's own string loader instead.
const WORD kEnglishUS = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
const WORD kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

// A borrowed range inside the loaded module: nothing here frees it, and it is good only while the
// module stays loaded. A null data pointer means the resource was not found or not loaded.
struct Bytes {
    const unsigned char *data = nullptr;
    size_t size = 0;
};

Bytes ResourceBytes(LPCSTR type, LPCSTR name, WORD language)
{
    Bytes b;
    HMODULE module = HostModule();
    HRSRC found = FindResourceExA(module, type, name, language);
    if (found == NULL)
        return b;
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == NULL)
        return b;
    b.data = (const unsigned char *)LockResource(loaded);
    b.size = SizeofResource(module, found);
    return b;
}

// Called once per resource name. Returning TRUE keeps the enumeration going; FALSE would end it
// early and leave the set incomplete.
BOOL CALLBACK AddName(HMODULE, LPCSTR, LPSTR name, LONG_PTR param)
{
    std::set<std::string> *names = (std::set<std::string> *)param;
    // A numbered resource arrives as a small integer in the pointer itself, so reading it as text
    // would dereference that number. Identifier 9 becomes "#9".
    names->insert(IS_INTRESOURCE(name) ? "#" + std::to_string((unsigned)(uintptr_t)name)
                                       : std::string(name));
    return TRUE;
}

std::set<std::string> ResourceNames(LPCSTR type)
{
    std::set<std::string> names;
    // The callback runs before this call returns, so passing the address of a local set is sound.
    // A type with no resources leaves the set empty, which then shows up in the caller's
    // comparison.
    EnumResourceNamesA(HostModule(), type, AddName, (LONG_PTR)&names);
    return names;
}

BOOL CALLBACK AddLanguage(HMODULE, LPCSTR, LPCSTR, WORD language, LONG_PTR param)
{
    ((std::set<unsigned> *)param)->insert(language);
    return TRUE;
}

std::set<unsigned> ResourceLanguages(LPCSTR type, LPCSTR name)
{
    std::set<unsigned> languages;
    EnumResourceLanguagesA(HostModule(), type, name, AddLanguage, (LONG_PTR)&languages);
    return languages;
}

// UTF-16 text shown as ASCII; anything else is spelled out, so that a stray
// character is visible in a failure message.
std::string Narrow(const uint16_t *text, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n; i++) {
        if (text[i] >= 0x20 && text[i] < 0x7F) {
            out += (char)text[i];
        } else {
            char esc[16];
            snprintf(esc, sizeof esc, "\\u%04x", text[i]);
            out += esc;
        }
    }
    return out;
}

// A bounds-checked reader of little-endian resource data.
struct Reader {
    Bytes b;
    size_t at = 0;
    // Nothing clears this once set, which is what lets callers test it after many reads.
    bool overrun = false;

    uint16_t Word()
    {
        // Also catches a position that Align4 has moved beyond the end. Parking at the end makes
        // every later Word fail too, even when a single odd byte was left.
        if (at + 2 > b.size) {
            overrun = true;
            at = b.size;
            return 0;
        }
        // Low byte first: the bytes 09 04 give 0x0409.
        uint16_t v = (uint16_t)(b.data[at] | b.data[at + 1] << 8);
        at += 2;
        return v;
    }
    uint32_t Dword()
    {
        // The low half is read in its own statement because two Word calls in one expression could
        // run in either order and swap the halves.
        uint32_t lo = Word();
        return lo | (uint32_t)Word() << 16;
    }
    int16_t ShortValue() { return (int16_t)Word(); }
    // Rounds up relative to the start of the resource: 38 becomes 40, and 40 stays. It may step
    // past the end without setting the flag; the next Word or Skip notices.
    void Align4() { at = (at + 3) & ~(size_t)3; }
    void Skip(size_t n)
    {
        at += n;
        if (at > b.size) {
            overrun = true;
            at = b.size;
        }
    }
    // A NUL-terminated UTF-16 string.
    std::string String()
    {
        std::vector<uint16_t> text;
        // Consumes the terminator as well, leaving the position on the field that follows. A
        // missing terminator ends the loop through the zero that an overrun returns.
        for (uint16_t c = Word(); c != 0 && !overrun; c = Word())
            text.push_back(c);
        return Narrow(text.data(), text.size());
    }
    // A name or an ordinal, as dialog templates store menus, classes and
    // titles: 0xFFFF and a number, or a string (0x0000 alone: none).
    std::string NameOrOrdinal()
    {
        // Peeks without advancing, because when the marker is absent these same two bytes are the
        // first character of the string.
        if (at + 2 <= b.size && b.data[at] == 0xFF && b.data[at + 1] == 0xFF) {
            Word();
            char text[16];
            snprintf(text, sizeof text, "#0x%x", Word());
            return text;
        }
        return String();
    }
};

// ---- The string table ----

struct StringEntry {
    unsigned id;
    const char *text;
};
// Gaps in the numbering, such as 130 and 145, are expectations too: ExpectedString gives an empty
// text for them, and the block test requires those slots to be empty.
const StringEntry kStrings[] = {
    {128, "Keyvane"},         {129, " "},           {131, "KVQZ1nYYnnn"},
    {144, "Kvan_Version"},    {146, "Kvan_Numpad"}, {147, "Kvan_Position"},
    {148, "Kvan_SetCaption"},
};

std::string ExpectedString(unsigned id)
{
    for (const StringEntry &e : kStrings) {
        if (e.id == id)
            return e.text;
    }
    return "";
}

TEST(Resources, StringsLoadByIdentifier)
{
    for (const StringEntry &e : kStrings) {
        char text[256];
        // The filler holds no zero bytes, so the text compared below is bounded by the returned
        // length and not by a terminator that happened to be there.
        memset(text, 0x7F, sizeof text);
        int n = LoadStringA(HostModule(), e.id, text, sizeof text);
        EXPECT_EQ(e.text, std::string(text, n > 0 ? (size_t)n : 0)) << "string " << e.id;
        EXPECT_EQ((int)strlen(e.text), n) << "length of string " << e.id;
    }
}

TEST(Resources, StringBlocksHoldTheListedStringsAlone)
{
    // Strings are stored sixteen to a block, block n holding identifiers
    // 16(n-1) to 16(n-1)+15: 128..143 and 144..159 are blocks 9 and 10.
    std::set<std::string> blocks = ResourceNames(RT_STRING);
    EXPECT_EQ((std::set<std::string>{"#9", "#10"}), blocks) << "string blocks present";
    for (unsigned block : {9u, 10u}) {
        SCOPED_TRACE("string block " + std::to_string(block));
        EXPECT_EQ(std::set<unsigned>{kEnglishUS},
                  ResourceLanguages(RT_STRING, MAKEINTRESOURCEA(block)))
            << "languages of the block";
        Reader r;
        r.b = ResourceBytes(RT_STRING, MAKEINTRESOURCEA(block), kEnglishUS);
        ASSERT_NE(r.b.data, nullptr) << "expected the block in language 0x0409";
        for (unsigned i = 0; i < 16; i++) {
            // Slot 0 of block 9 is 8 * 16 + 0 = 128, and slot 2 of block 10 is 9 * 16 + 2 = 146.
            unsigned id = (block - 1) * 16 + i;
            // Each slot is a character count followed by that many characters, with no terminator.
            // An undefined string still takes up its count word, of zero, so all 16 must be read
            // to stay in step.
            uint16_t n = r.Word();
            std::vector<uint16_t> text;
            for (uint16_t k = 0; k < n && !r.overrun; k++)
                text.push_back(r.Word());
            EXPECT_EQ(ExpectedString(id), Narrow(text.data(), text.size()))
                << "string " << id << " (empty: not defined)";
        }
        EXPECT_FALSE(r.overrun) << "the 16 counted strings run past the block's " << r.b.size
                                << " bytes";
    }
}

// ---- The version block ----

// One node of the raw version tree: a length, a value length, a type, a
// key, the value and the children, each part aligned to 4 bytes.
struct VersionNode {
    std::string key;
    uint16_t type = 0;
    size_t value_at = 0;
    size_t value_length = 0; // bytes
    std::vector<VersionNode> children;
};

// Reads the node at the current position and, recursively, its children; end is the limit set by
// the parent. On success the position is exactly the node's end. On failure error describes the
// innermost bad node, and node may be partly filled.
bool ParseNode(Reader &r, size_t end, VersionNode &node, std::string &error)
{
    size_t start = r.at;
    uint16_t length = r.Word();
    uint16_t value_length = r.Word();
    node.type = r.Word();
    node.key = r.String();
    // Six bytes are the three header words. Refusing less also guarantees progress: a length of
    // zero would put the position back at the start, and the parent's loop would never finish.
    if (r.overrun || length < 6 || start + length > end) {
        error = "node at " + std::to_string(start) + " (\"" + node.key + "\") has length " +
                std::to_string(length) + ", past " + std::to_string(end);
        return false;
    }
    size_t node_end = start + length;
    // The key can end off a 4-byte boundary. For the root, 6 header bytes and 32 for
    // "VS_VERSION_INFO" with its terminator make 38, so the value starts at 40.
    r.Align4();
    node.value_at = r.at;
    // Text nodes (type 1) count their value in UTF-16 units, binary ones in bytes; a text value of
    // 8 units takes 16 bytes.
    node.value_length = node.type == 1 ? value_length * 2u : value_length;
    r.Skip(node.value_length);
    r.Align4();
    // Whatever remains of the node's length is children. A node without any may already be past
    // node_end after the alignment, and then the loop is skipped.
    while (r.at < node_end) {
        VersionNode child;
        if (!ParseNode(r, node_end, child, error))
            return false;
        node.children.push_back(child);
        // A child's length leaves out the padding before its next sibling, so it is stepped over
        // here.
        r.Align4();
    }
    // Takes back any overshoot from aligning, so that the parent continues from the length the
    // node declared.
    r.at = node_end;
    return true;
}

// Keeps file order and repeats, so comparing the result with a vector catches a reordered or
// doubled key.
std::vector<std::string> ChildKeys(const VersionNode &node)
{
    std::vector<std::string> keys;
    for (const VersionNode &c : node.children)
        keys.push_back(c.key);
    return keys;
}

// Gives the first match, or null. The pointer refers into node's own children, so it lasts only
// while that tree is alive and unchanged.
const VersionNode *Child(const VersionNode &node, const std::string &key)
{
    for (const VersionNode &c : node.children) {
        if (c.key == key)
            return &c;
    }
    return nullptr;
}

TEST(Resources, VersionResourceTree)
{
    EXPECT_EQ(std::set<std::string>{"#1"}, ResourceNames(RT_VERSION)) << "version resources";
    EXPECT_EQ(std::set<unsigned>{kEnglishUS}, ResourceLanguages(RT_VERSION, MAKEINTRESOURCEA(1)))
        << "languages of version resource 1";
    Reader r;
    r.b = ResourceBytes(RT_VERSION, MAKEINTRESOURCEA(1), kEnglishUS);
    ASSERT_NE(r.b.data, nullptr) << "expected version resource 1 in language 0x0409";

    VersionNode root;
    std::string error;
    ASSERT_TRUE(ParseNode(r, r.b.size, root, error)) << error;
    EXPECT_EQ("VS_VERSION_INFO", root.key) << "root key";
    EXPECT_EQ(sizeof(VS_FIXEDFILEINFO), root.value_length) << "fixed part size";

    std::vector<std::string> top = ChildKeys(root);
    EXPECT_EQ((std::set<std::string>{"StringFileInfo", "VarFileInfo"}),
              std::set<std::string>(top.begin(), top.end()))
        << "blocks under the root";
    // The set above hides duplicates; the count rules them out.
    EXPECT_EQ(2u, top.size()) << "number of blocks under the root";

    const VersionNode *strings = Child(root, "StringFileInfo");
    ASSERT_NE(strings, nullptr);
    // The key is a language and a code page in hex: 0x0409 and 0x04e4, which is 1252.
    EXPECT_EQ(std::vector<std::string>{"040904e4"}, ChildKeys(*strings)) << "string blocks";
    const VersionNode *table = Child(*strings, "040904e4");
    ASSERT_NE(table, nullptr);
    const std::vector<std::string> order = {"CompanyName",  "FileDescription", "FileVersion",
                                            "InternalName", "LegalCopyright",  "OriginalFilename",
                                            "ProductName",  "ProductVersion",  "SpecialBuild"};
    EXPECT_EQ(order, ChildKeys(*table)) << "keys of the string block, in order";

    const VersionNode *vars = Child(root, "VarFileInfo");
    ASSERT_NE(vars, nullptr);
    EXPECT_EQ(std::vector<std::string>{"Translation"}, ChildKeys(*vars))
        << "entries of VarFileInfo";
}

// ---- The keypad's dialog template ----

std::string DescribeControl(unsigned id, const std::string &cls, const std::string &caption,
                            uint32_t style, uint32_t ex_style, int x, int y, int w, int h,
                            unsigned extra)
{
    // Expected and seen controls pass through the same formatting, so one failed comparison shows
    // every field of both. Longer text is cut to the buffer.
    char text[256];
    snprintf(text, sizeof text,
             "id %u class %s caption \"%s\" style 0x%08x ex_style 0x%x at %d,%d size %dx%d "
             "creation data %u bytes",
             id, cls.c_str(), caption.c_str(), style, ex_style, x, y, w, h, extra);
    return text;
}

TEST(Resources, KeypadDialogTemplate)
{
    EXPECT_EQ(std::set<unsigned>{kNeutral}, ResourceLanguages(RT_DIALOG, MAKEINTRESOURCEA(1112)))
        << "languages of dialog 1112";
    Reader r;
    r.b = ResourceBytes(RT_DIALOG, MAKEINTRESOURCEA(1112), kNeutral);
    ASSERT_NE(r.b.data, nullptr) << "expected dialog 1112 in the neutral language";

    uint32_t style = r.Dword();
    // The extended form opens with the words 0x0001 and 0xFFFF, which read as one little-endian
    // value give this number. Its fields are laid out differently, so the reads below would not
    // fit it.
    EXPECT_NE(style, 0xFFFF0001u) << "expected a plain template, not the extended form";
    EXPECT_EQ(0x10C00040u, style) << "dialog style";
    EXPECT_EQ(0u, r.Dword()) << "dialog extended style";
    uint16_t count = r.Word();
    EXPECT_EQ(19, count) << "number of controls";
    // Declarators in one statement are evaluated left to right, so these reads follow the order of
    // the template.
    const int16_t x = r.ShortValue(), y = r.ShortValue();
    const int16_t cx = r.ShortValue(), cy = r.ShortValue();
    EXPECT_EQ("100,100", std::to_string(x) + "," + std::to_string(y)) << "dialog position";
    EXPECT_EQ("151x200", std::to_string(cx) + "x" + std::to_string(cy)) << "dialog size";
    EXPECT_EQ("", r.NameOrOrdinal()) << "menu (empty: none)";
    EXPECT_EQ("", r.NameOrOrdinal()) << "window class (empty: the standard dialog class)";
    EXPECT_EQ("", r.NameOrOrdinal()) << "title";
    // DS_SETFONT: a point size and a face name follow.
    EXPECT_EQ(8, r.Word()) << "font size";
    EXPECT_EQ("MS Sans Serif Bold", r.String()) << "font face";
    ASSERT_FALSE(r.overrun) << "the dialog header runs past the resource's " << r.b.size
                            << " bytes";

    struct Control {
        unsigned id;
        const char *cls;
        const char *caption;
        uint32_t style;
        int x, y, w, h;
    };
    // Predefined window classes are stored as ordinals; these spellings must match what
    // NameOrOrdinal produces.
    const char *button = "#0x80", *edit = "#0x81", *static_text = "#0x82";
    const uint32_t key = 0x50010000;
    // clang-format off
    const Control controls[] = {
        {101, static_text, "", 0x50020002, 32, 6, 88, 7},
        {1000, edit, "", 0x50810040, 0, 0, 0, 0},
        {0, edit, "", 0x50810000, 0, 0, 0, 0},
        {130, button, "ESC", key, 112, 19, 35, 35},
        {116, button, "7", key, 4, 19, 35, 35},
        {117, button, "8", key, 40, 19, 35, 35},
        {118, button, "9", key, 76, 19, 35, 35},
        {120, button, "4", key, 4, 54, 35, 35},
        {121, button, "5", key, 40, 54, 35, 35},
        {122, button, "6", key, 76, 54, 35, 35},
        {123, button, "1", key, 4, 90, 35, 35},
        {124, button, "2", key, 40, 90, 35, 35},
        {125, button, "3", key, 76, 90, 35, 35},
        {126, button, "0", key, 4, 125, 71, 35},
        {127, button, ".", key, 76, 125, 35, 35},
        {111, button, "<-", key, 112, 54, 35, 35},
        {3001, button, "+", key, 112, 90, 35, 35},
        {3002, button, "-", key, 112, 125, 35, 35},
        {3000, button, "OK", key, 4, 160, 143, 35},
    };
    // clang-format on
    const size_t expected_count = sizeof controls / sizeof controls[0];
    // A wrong count has been reported but does not stop the test, so both limits are needed: one
    // keeps to the controls present, the other to the expected table.
    for (size_t i = 0; i < count && i < expected_count; i++) {
        // Each control starts on a 4-byte boundary, while the strings before it can end on any
        // even offset.
        r.Align4();
        uint32_t c_style = r.Dword();
        uint32_t cex_style = r.Dword();
        int cx_pos = r.ShortValue(), cy_pos = r.ShortValue();
        int cw = r.ShortValue(), ch = r.ShortValue();
        unsigned id = r.Word();
        std::string cls = r.NameOrOrdinal();
        std::string caption = r.NameOrOrdinal();
        unsigned extra = r.Word();
        r.Skip(extra);
        // Stops before the comparison, since after an overrun the fields would be made-up zeros.
        ASSERT_FALSE(r.overrun) << "control " << i + 1 << " runs past the resource's " << r.b.size
                                << " bytes";
        const Control &e = controls[i];
        EXPECT_EQ(
            DescribeControl(e.id, e.cls, e.caption, e.style, 0, e.x, e.y, e.w, e.h, 0),
            DescribeControl(id, cls, caption, c_style, cex_style, cx_pos, cy_pos, cw, ch, extra))
            << "control " << i + 1 << " in template order";
    }
    // Up to three bytes can be alignment padding; more would mean data not accounted for. The
    // subtraction cannot wrap, because Skip ends each control with the position held within the
    // size.
    EXPECT_LE(r.b.size - r.at, 3u) << "bytes left after the last control";
}

} // namespace
