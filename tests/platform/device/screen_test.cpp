#include "platform/device/screen.h"

#include <gtest/gtest.h>

#include "platform/device/debug_log.h"
#include "platform/device/network.h"

namespace {

struct ScreenTest : ::testing::Test {
    ScreenTest() { Screen::ResetForTest(); }
    ~ScreenTest() override { Screen::ResetForTest(); }
};

TEST_F(ScreenTest, DefaultsToAPortraitPhoneScreen) {
    EXPECT_EQ(Screen::Width(), 1080);
    EXPECT_EQ(Screen::Height(), 1920);
    EXPECT_EQ(Screen::TargetFrameRate(), Screen::kPlatformDefaultFrameRate);
    EXPECT_EQ(Screen::SleepTimeout(), Screen::kSystemSetting);
}

TEST_F(ScreenTest, DriverSizeIsKeptAndNonsenseSizesAreRefused) {
    Screen::SetSize(720, 1280);
    ScopedLogCapture log;
    Screen::SetSize(0, 1280);
    Screen::SetSize(720, -5);
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1280);
    EXPECT_EQ(log.Count("Screen: ignored size"), 2);
}

TEST_F(ScreenTest, DisplaySettingsAreStoredOrSanitised) {
    Screen::SetTargetFrameRate(60);
    EXPECT_EQ(Screen::TargetFrameRate(), 60);
    Screen::SetTargetFrameRate(0);
    EXPECT_EQ(Screen::TargetFrameRate(), Screen::kPlatformDefaultFrameRate);

    Screen::SetVSyncCount(1);
    EXPECT_EQ(Screen::VSyncCount(), 1);
    ScopedLogCapture log;
    Screen::SetVSyncCount(9);
    EXPECT_EQ(Screen::VSyncCount(), 4);
    Screen::SetVSyncCount(-1);
    EXPECT_EQ(Screen::VSyncCount(), 0);
    EXPECT_EQ(log.Lines().size(), 2u);

    Screen::SetSleepTimeout(Screen::kNeverSleep);
    EXPECT_EQ(Screen::SleepTimeout(), Screen::kNeverSleep);
    Screen::SetSleepTimeout(30);
    EXPECT_EQ(Screen::SleepTimeout(), 30);
    Screen::SetSleepTimeout(-7);
    EXPECT_EQ(Screen::SleepTimeout(), 30);
}

TEST(Network, OverrideWinsAndResetAsksTheDeviceAgain) {
    Network::SetReachabilityForTest(NetworkReachability::NotReachable);
    EXPECT_EQ(Network::Reachability(), NetworkReachability::NotReachable);
    Network::SetReachabilityForTest(NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Network::Reachability(), NetworkReachability::ReachableViaLocalAreaNetwork);
    Network::SetReachabilityForTest(std::nullopt);
    // Whatever this machine has, a desktop never claims carrier data.
    EXPECT_NE(Network::Reachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

}  // namespace
