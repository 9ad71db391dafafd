/*
 * Checks how Screen stores, corrects or refuses display settings, and how Network reports
 * reachability under an override. Both keep static state, so ScreenTest resets Screen on either
 * side of each test, and the Network test removes its own override. Bad values are handled
 * differently per setting: some are clamped, some fall back to a default and some leave the old
 * value in place.
 */
#include "platform/device/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
    // One bad dimension refuses the whole size, so 720 by 1280 must survive both calls.
    Screen::SetSize(0, 1280);
    Screen::SetSize(720, -5);
    EXPECT_EQ(Screen::Width(), 720);
    EXPECT_EQ(Screen::Height(), 1280);
    EXPECT_EQ(log.Count("Screen: ignored size"), 2);
}

TEST_F(ScreenTest, DisplaySettingsAreStoredOrSanitised) {
    Screen::SetTargetFrameRate(60);
    EXPECT_EQ(Screen::TargetFrameRate(), 60);
    // 0 is not stored but selects the platform default again.
    Screen::SetTargetFrameRate(0);
    EXPECT_EQ(Screen::TargetFrameRate(), Screen::kPlatformDefaultFrameRate);

    Screen::SetVSyncCount(1);
    EXPECT_EQ(Screen::VSyncCount(), 1);
    ScopedLogCapture log;
    // The count is clamped to 0 through 4, with one log line per correction: 9 becomes 4 and -1
    // becomes 0.
    Screen::SetVSyncCount(9);
    EXPECT_EQ(Screen::VSyncCount(), 4);
    Screen::SetVSyncCount(-1);
    EXPECT_EQ(Screen::VSyncCount(), 0);
    EXPECT_EQ(log.Lines().size(), 2u);

    Screen::SetSleepTimeout(Screen::kNeverSleep);
    EXPECT_EQ(Screen::SleepTimeout(), Screen::kNeverSleep);
    Screen::SetSleepTimeout(30);
    EXPECT_EQ(Screen::SleepTimeout(), 30);
    // An unknown negative value is ignored rather than clamped, so the earlier 30 stays.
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

TEST_F(ScreenTest, AResolutionRequestGoesToTheDriverOrIsTakenAtOnceWithoutOne) {
    // With no handler set, the request itself changes the size.
    Screen::RequestResolution(800, 1422, true);
    EXPECT_EQ(Screen::Width(), 800);
    EXPECT_EQ(Screen::Height(), 1422);

    std::vector<std::string> asked;
    // The handler holds a reference to a local, so it must not be called once this test has
    // returned.
    Screen::SetResolutionHandler([&](int w, int h, bool full) {
        asked.push_back(std::to_string(w) + "x" + std::to_string(h) + (full ? " full" : " windowed"));
    });
    Screen::RequestResolution(600, 1000, false);
    EXPECT_EQ(asked, std::vector<std::string>{"600x1000 windowed"});
    EXPECT_EQ(Screen::Width(), 800) << "the driver decides when the size changes";

    ScopedLogCapture log;
    // The size is checked before the handler is called, so the list of requests doesn't grow.
    Screen::RequestResolution(0, 1000, true);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(log.Count("refused the resolution"), 1);
}

}  // namespace
