// What the Windows test programs share about calling the loaded plug-in:
// the fixture that starts each test as the database host starts a session
// with the plug-in, and the index of a function by its name.
#ifndef KEYVANE_PLUGINTEST_H
#define KEYVANE_PLUGINTEST_H

#include <stdint.h>

#include <gtest/gtest.h>

#include "fmhost.h"
#include "owner.h"

namespace kv {

// Each test starts with the initialise request answered 4 (which also
// drops a one-shot position an earlier test left pending), the host's
// owner window active, so that a keypad has an owner, and setHandleSize
// working; it ends with setHandleSize working again. A fixture that does
// more calls these first and returns when they failed (HasFatalFailure).
class PluginTest : public testing::Test {
protected:
    void SetUp() override
    {
        host_fail_resize = 0;
        ASSERT_EQ(4, (int)HostInit()) << "initialise request";
        ASSERT_TRUE(OwnerActivate()) << "the host's owner window did not become active";
    }
    void TearDown() override { host_fail_resize = 0; }
};

// The index of the function a calculation calls by this name, as the host
// reads it from the plug-in's string table; a name it lacks fails the test.
inline uint32_t IndexOf(const char *name)
{
    int32_t index = HostFunctionIndex(name);
    EXPECT_LE(0, index) << kHostFunctionSource << " names no function \"" << name << "\"";
    return (uint32_t)index;
}

} // namespace kv

#endif
