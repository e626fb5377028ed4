// The version is held in one place, the CMake project version, and handed to
// this program as KV_PROJECT_VERSION ("major.minor.patch.tweak"). The code's
// answer, the version block's fixed part and its version texts must all say
// the same, so a new version can never go out half changed.
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fmhost.h"

#ifndef KV_PROJECT_VERSION
#error "KV_PROJECT_VERSION must be the CMake project version"
#endif

namespace {

// The version as the code answers it and the texts begin, written out for
// the project version below: a new version changes both here.
const char kProjectVersion[] = "1.0.3.0";
const std::string kVersionText = "1.03";

struct ProjectVersion {
    unsigned part[4];
    std::string text;
};

ProjectVersion ParseProjectVersion()
{
    ProjectVersion v = {{0, 0, 0, 0}, kVersionText};
    int n =
        sscanf(KV_PROJECT_VERSION, "%u.%u.%u.%u", &v.part[0], &v.part[1], &v.part[2], &v.part[3]);
    EXPECT_EQ(4, n) << "project version \"" << KV_PROJECT_VERSION << "\": expected four numbers";
    EXPECT_STREQ(kProjectVersion, KV_PROJECT_VERSION) << "a new version: update this test's texts";
    return v;
}

std::vector<unsigned char> VersionBlock()
{
    std::vector<unsigned char> block;
    char path[MAX_PATH];
    if (GetModuleFileNameA(HostModule(), path, sizeof path) == 0)
        return block;
    DWORD ignored = 0;
    DWORD n = GetFileVersionInfoSizeA(path, &ignored);
    if (n == 0)
        return block;
    block.resize(n);
    if (!GetFileVersionInfoA(path, 0, n, block.data()))
        block.clear();
    return block;
}

std::string VersionText(std::vector<unsigned char> &block, const char *key)
{
    std::string path = std::string("\\StringFileInfo\\040904e4\\") + key;
    void *p = nullptr;
    UINT n = 0;
    if (!VerQueryValueA(block.data(), path.c_str(), &p, &n) || p == nullptr)
        return "(missing)";
    return std::string((const char *)p, strnlen((const char *)p, n));
}

TEST(Version, CodeResourceAndProjectAgree)
{
    ProjectVersion project = ParseProjectVersion();

    char answer[64];
    CallFunction("Kvan_Version", "", answer, sizeof answer);
    EXPECT_EQ(project.text, std::string(answer));

    std::vector<unsigned char> block = VersionBlock();
    ASSERT_FALSE(block.empty()) << "expected a version block in the plug-in";
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(VerQueryValueA(block.data(), "\\", (void **)&fixed, &size) && fixed)
        << "expected the version block's fixed part";
    ASSERT_EQ(0xFEEF04BDu, fixed->dwSignature) << "fixed part's signature";

    const DWORD high = (project.part[0] << 16) | project.part[1];
    const DWORD low = (project.part[2] << 16) | project.part[3];
    const struct {
        const char *what;
        DWORD seen;
        DWORD expected;
    } words[] = {
        {"file version, high word pair", fixed->dwFileVersionMS, high},
        {"file version, low word pair", fixed->dwFileVersionLS, low},
        {"product version, high word pair", fixed->dwProductVersionMS, high},
        {"product version, low word pair", fixed->dwProductVersionLS, low},
    };
    for (const auto &w : words) {
        EXPECT_EQ(w.expected, w.seen) << w.what;
    }

    // The texts begin with the code's answer; a build date may follow it.
    for (const char *key : {"FileVersion", "ProductVersion"}) {
        std::string text = VersionText(block, key);
        std::string head = text.substr(0, project.text.size());
        bool ends = text.size() == project.text.size() || text[project.text.size()] == ' ';
        EXPECT_TRUE(head == project.text && ends)
            << key << ": expected \"" << project.text << "\" or \"" << project.text
            << " <date>\", got \"" << text << "\"";
    }
}

} // namespace
