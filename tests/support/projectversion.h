// The version the build declares and the build date beside it, as
// project(Keyvane VERSION ...) and KV_BUILD_DATE write them: CMake hands
// them to every test program as KV_TEST_PROJECT_VERSION ("1.0.3.0", or
// three numbers) and KV_TEST_BUILD_DATE. The tests work out what the
// plug-in must show from these themselves, so a new version changes no
// test.
#ifndef KEYVANE_PROJECTVERSION_H
#define KEYVANE_PROJECTVERSION_H

#include <string>

#if !defined(KV_TEST_PROJECT_VERSION) || !defined(KV_TEST_BUILD_DATE)
#error "KV_TEST_PROJECT_VERSION and KV_TEST_BUILD_DATE must be the CMake project's version and date"
#endif

namespace kv {

// The version's numbers, a tweak not written counting as 0. parts is how
// many numbers were written; whole is false when anything but numbers
// joined by dots was.
struct ProjectVersion {
    unsigned part[4];
    int parts;
    bool whole;
};

inline ProjectVersion ReadProjectVersion()
{
    ProjectVersion v = {{0, 0, 0, 0}, 0, false};
    const char *p = KV_TEST_PROJECT_VERSION;
    while (v.parts < 4 && *p >= '0' && *p <= '9') {
        unsigned n = 0;
        while (*p >= '0' && *p <= '9')
            n = n * 10 + (unsigned)(*p++ - '0');
        v.part[v.parts++] = n;
        if (*p != '.')
            break;
        p++;
    }
    v.whole = v.parts > 0 && *p == '\0' && p[-1] != '.';
    return v;
}

// The version as the plug-in answers it and its version texts begin:
// MAJOR.MINOR followed by PATCH, "2.41" for 2.4.1.
inline std::string VersionText()
{
    ProjectVersion v = ReadProjectVersion();
    return std::to_string(v.part[0]) + "." + std::to_string(v.part[1]) + std::to_string(v.part[2]);
}

inline std::string BuildDate()
{
    return KV_TEST_BUILD_DATE;
}

} // namespace kv

#endif
