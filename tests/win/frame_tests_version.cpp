// The version block of the loaded plug-in, as the version API reads it
// (the program links the API's import library): its fixed part, its texts
// and its translation. The version is held in one place, the CMake project
// version, and handed to this program with the build date beside it
// (projectversion.h); the texts expected here are worked out from them. The
// code's answer, the version block's fixed part and its version texts must
// all say the same, so a new version can never go out half changed. These
// are the fields that tests/win/resources.rc.expected leaves to this test.
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "projectversion.h"

namespace {

struct ProjectVersion {
    std::string text;       // as the code answers it and the texts begin
    std::string build_text; // the version texts: the text and the build date
    DWORD high, low;        // as the fixed part holds it: major << 16 | minor, patch << 16 | tweak
};

ProjectVersion ParseProjectVersion()
{
    kv::ProjectVersion parts = kv::ReadProjectVersion();
    EXPECT_TRUE(parts.whole && (parts.parts == 3 || parts.parts == 4))
        << "project version \"" << KV_TEST_PROJECT_VERSION
        << "\": expected three or four numbers joined by dots";
    const unsigned *n = parts.part;
    ProjectVersion v = {kv::VersionText(), kv::VersionText() + " " + kv::BuildDate(),
                        (n[0] << 16) | n[1], (n[2] << 16) | n[3]};
    return v;
}

// The plug-in's version block, read once for each test.
class Version : public testing::Test {
protected:
    void SetUp() override
    {
        HostPath path;
        ASSERT_TRUE(HostModulePath(&path, HostModule()));
        DWORD ignored = 0;
        DWORD n = GetFileVersionInfoSizeW(path.wide, &ignored);
        ASSERT_GT(n, 0u) << "expected version information in " << path.text;
        block.resize(n);
        ASSERT_TRUE(GetFileVersionInfoW(path.wide, 0, n, block.data()))
            << "reading the version of " << path.text;
    }

    // The value at a version path, or null when there is none.
    const void *Value(const char *path, UINT *length)
    {
        void *p = nullptr;
        *length = 0;
        if (!VerQueryValueA(block.data(), path, &p, length))
            return nullptr;
        return p;
    }

    // The text of a key of the string block, or "(missing)".
    std::string Text(const std::string &key)
    {
        UINT n = 0;
        const char *p = (const char *)Value(("\\StringFileInfo\\040904e4\\" + key).c_str(), &n);
        if (p == nullptr)
            return "(missing)";
        return std::string(p, strnlen(p, n));
    }

    std::vector<unsigned char> block;
};

// Every field of the fixed part; the versions are the project's.
TEST_F(Version, FixedPart)
{
    ProjectVersion project = ParseProjectVersion();
    UINT n = 0;
    const VS_FIXEDFILEINFO *f = (const VS_FIXEDFILEINFO *)Value("\\", &n);
    ASSERT_NE(f, nullptr) << "expected the fixed part";
    ASSERT_GE(n, (UINT)sizeof *f) << "size of the fixed part";
    struct Row {
        const char *field;
        DWORD expected;
        DWORD seen;
    };
    const Row rows[] = {
        {"signature", 0xFEEF04BD, f->dwSignature},
        {"file version, high word pair", project.high, f->dwFileVersionMS},
        {"file version, low word pair", project.low, f->dwFileVersionLS},
        {"product version, high word pair", project.high, f->dwProductVersionMS},
        {"product version, low word pair", project.low, f->dwProductVersionLS},
        {"flags mask", 0x3F, f->dwFileFlagsMask},
        {"flags", 0x20, f->dwFileFlags},
        {"operating system", 0x4, f->dwFileOS},
        {"file type", 0x1, f->dwFileType},
        {"file subtype", 0, f->dwFileSubtype},
        {"date, high", 0, f->dwFileDateMS},
        {"date, low", 0, f->dwFileDateLS},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.expected, row.seen) << row.field;
}

TEST_F(Version, StringValues)
{
    ProjectVersion project = ParseProjectVersion();
    struct Row {
        const char *key;
        bool any; // any non-empty text
        std::string expected;
    };
    // clang-format off
    const Row rows[] = {
        {"CompanyName", true, ""},
        {"FileDescription", false, "Keyvane v" + project.text},
        {"FileVersion", false, project.build_text},
        {"InternalName", false, "Keyvane"},
        {"LegalCopyright", true, ""},
        {"OriginalFilename", false, "Keyvane.FMX"},
        {"ProductName", false, "Keyvane"},
        {"ProductVersion", false, project.build_text},
        {"SpecialBuild", false, "FVFINAL"},
    };
    // clang-format on
    for (const Row &row : rows) {
        std::string seen = Text(row.key);
        if (!row.any) {
            EXPECT_EQ(row.expected, seen) << "value of " << row.key;
        } else {
            EXPECT_TRUE(!seen.empty() && seen != "(missing)")
                << row.key << ": expected some text, got \"" << seen << "\"";
        }
    }
}

// The code answers the project's version, and the texts agree with it and
// with the string table: the description names the version Kvan_Version
// answers, the version texts begin with it (a build date may follow), and
// the product name is the plug-in's name that the host shows.
TEST_F(Version, CodeResourceAndProjectAgree)
{
    ProjectVersion project = ParseProjectVersion();

    char answer[64];
    HostCallByName("Kvan_Version", "", answer, sizeof answer);
    EXPECT_EQ(project.text, std::string(answer)) << "the answer of Kvan_Version";
    EXPECT_EQ("Keyvane v" + std::string(answer), Text("FileDescription"))
        << "description against the answer of Kvan_Version";
    for (const char *key : {"FileVersion", "ProductVersion"}) {
        std::string text = Text(key);
        std::string head = text.substr(0, project.text.size());
        bool ends = text.size() == project.text.size() || text[project.text.size()] == ' ';
        EXPECT_TRUE(head == project.text && ends)
            << key << ": expected \"" << project.text << "\" or \"" << project.text
            << " <date>\", got \"" << text << "\"";
    }
    EXPECT_EQ(Text("FileVersion"), Text("ProductVersion")) << "product against file version";

    char name[64];
    int n = HostString(128, name, sizeof name);
    EXPECT_EQ(std::string(name, n > 0 ? (size_t)n : 0), Text("ProductName"))
        << "product name against string 128";
}

TEST_F(Version, OneTranslation)
{
    UINT n = 0;
    const WORD *t = (const WORD *)Value("\\VarFileInfo\\Translation", &n);
    ASSERT_NE(t, nullptr) << "expected a translation list";
    EXPECT_EQ(4u, n) << "bytes in the translation list (one entry is 4)";
    if (n >= 4) {
        EXPECT_EQ(0x0409, t[0]) << "translation language";
        EXPECT_EQ(1252, t[1]) << "translation code page";
    }
}

} // namespace
