/*
 * Checks the platform kind and editor flag that the build reports, and the test override that
 * replaces them. The override is static, so the fixture drops it after each test.
 */
#include "platform/device/platform_info.h"

#include <gtest/gtest.h>

#include "platform/device/debug_log.h"

namespace {

struct PlatformInfoTest : ::testing::Test {
    ~PlatformInfoTest() override { PlatformInfo::ResetForTest(); }
};

TEST_F(PlatformInfoTest, ThisBuildIsALinuxDesktopOutsideTheEditor) {
    // Holds only when the tests are built for Linux.
    EXPECT_EQ(PlatformInfo::Kind(), PlatformKind::Linux);
    EXPECT_FALSE(PlatformInfo::IsEditor());
}

TEST_F(PlatformInfoTest, OverrideHoldsUntilReset) {
    PlatformInfo::SetForTest(PlatformKind::MacOs, true);
    EXPECT_EQ(PlatformInfo::Kind(), PlatformKind::MacOs);
    EXPECT_TRUE(PlatformInfo::IsEditor());
    PlatformInfo::ResetForTest();
    EXPECT_EQ(PlatformInfo::Kind(), PlatformKind::Linux);
    EXPECT_FALSE(PlatformInfo::IsEditor());
}

TEST_F(PlatformInfoTest, EditorOnAPhoneIsRefused) {
    ScopedLogCapture log;
    // Only the contradictory flag is dropped; the requested platform still takes effect.
    PlatformInfo::SetForTest(PlatformKind::Android, true);
    EXPECT_EQ(PlatformInfo::Kind(), PlatformKind::Android);
    EXPECT_FALSE(PlatformInfo::IsEditor());
    EXPECT_EQ(log.Count("editor flag ignored"), 1);
}

}  // namespace
