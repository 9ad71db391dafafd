/*
 * Checks the deferred start-up of SocialService: Init only stores its callbacks, and a later Poll
 * completes it and calls back. The state is static, so the fixture resets it around each test.
 * Callbacks may be null, may call back into the service and run once per Init.
 */
#include "platform/device/social_service.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/device/debug_log.h"

namespace {

struct SocialServiceTest : ::testing::Test {
    SocialServiceTest() { SocialService::ResetForTest(); }
    ~SocialServiceTest() override { SocialService::ResetForTest(); }
};

TEST_F(SocialServiceTest, InitCompletesOnTheNextPollNotBefore) {
    int completions = 0;
    bool initializedInCallback = false;
    SocialService::Init(
        [&] {
            ++completions;
            // Read inside the callback, because the service must already count as initialised when
            // the callback runs.
            initializedInCallback = SocialService::IsInitialized();
        },
        [](bool) {});
    EXPECT_EQ(completions, 0);
    EXPECT_FALSE(SocialService::IsInitialized());
    EXPECT_TRUE(SocialService::InitPending());

    SocialService::Poll();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(initializedInCallback);
    EXPECT_TRUE(SocialService::IsInitialized());

    // A further Poll with nothing pending must not repeat the callback.
    SocialService::Poll();
    EXPECT_EQ(completions, 1);
}

TEST_F(SocialServiceTest, FailedInitStillCallsBackButStaysUninitialised) {
    SocialService::SetFailForTest(true);
    bool called = false;
    // Starts as true so that the check below passes only if the callback ran and saw false.
    bool initializedInCallback = true;
    SocialService::Init(
        [&] {
            called = true;
            initializedInCallback = SocialService::IsInitialized();
        },
        nullptr);
    SocialService::Poll();
    EXPECT_TRUE(called);
    EXPECT_FALSE(initializedInCallback);
    EXPECT_FALSE(SocialService::IsInitialized());
}

TEST_F(SocialServiceTest, ActivationsCountOnlyOnceInitialised) {
    ScopedLogCapture log;
    // An early activation is logged and dropped, not queued: the final count of 2 comes from the
    // call inside the callback and the one after Poll.
    SocialService::ActivateApp();
    EXPECT_EQ(SocialService::ActivationCount(), 0);
    EXPECT_EQ(log.Count("before initialisation"), 1);

    SocialService::Init([] { SocialService::ActivateApp(); }, nullptr);
    SocialService::Poll();
    SocialService::ActivateApp();
    EXPECT_EQ(SocialService::ActivationCount(), 2);
    EXPECT_EQ(log.Count("app activated"), 2);
}

TEST_F(SocialServiceTest, SecondInitBeforeCompletionReplacesTheCallbacks) {
    std::vector<int> calls;
    SocialService::Init([&] { calls.push_back(1); }, nullptr);
    SocialService::Init([&] { calls.push_back(2); }, nullptr);
    SocialService::Poll();
    // The first callback is discarded without being called.
    EXPECT_EQ(calls, std::vector<int>{2});
}

TEST_F(SocialServiceTest, CallbackMayStartAnotherInitWhichCompletesOnTheFollowingPoll) {
    int first = 0, second = 0;
    SocialService::Init(
        [&] {
            ++first;
            // The pending request must be taken out before its callback runs; otherwise this new
            // Init could be wiped out or completed within the same Poll.
            SocialService::Init([&] { ++second; }, nullptr);
        },
        nullptr);
    SocialService::Poll();
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    SocialService::Poll();
    EXPECT_EQ(second, 1);
}

TEST_F(SocialServiceTest, HideCallbackReceivesWhetherTheGameIsShown) {
    std::vector<bool> shown;
    SocialService::Init(nullptr, [&](bool isGameShown) { shown.push_back(isGameShown); });
    // The hide callback works as soon as Init has been called, before any Poll completes it.
    SocialService::SimulateGameShownForTest(false);
    SocialService::SimulateGameShownForTest(true);
    EXPECT_EQ(shown, (std::vector<bool>{false, true}));
    SocialService::Poll();  // a missing completion callback is fine
    EXPECT_TRUE(SocialService::IsInitialized());
}

}  // namespace
