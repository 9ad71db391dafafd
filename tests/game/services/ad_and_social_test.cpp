/*
 * Checks the ad, analytics, social and connection services through components attached to scene
 * objects in a headless engine. Much of what the tests read back is static, such as event lists,
 * instances and the state of the social SDK, so the fixture clears services before and after a
 * test. The social SDK answers a request when it is polled, which lets a test act between request
 * and answer. Tests of managers that outlive their scene load a second, empty scene and look for
 * them there.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "content/ad_network_config.h"
#include "game/services/ad_manager.h"
#include "game/services/analytics_mgr.h"
#include "game/services/app_mgr.h"
#include "game/services/services_fixture.h"
#include "game/services/social_mgr.h"
#include "platform/device/analytics.h"
#include "platform/device/network.h"
#include "platform/device/social_service.h"

namespace {

class FacadeTest : public ServicesTest {
  protected:
    FacadeTest() {
        SocialService::ResetForTest();
        Analytics::ResetForTest();
        // A key set in the environment of the machine would otherwise replace the configured one.
        unsetenv(AdManager::APP_KEY_ENV);
    }
    ~FacadeTest() override {
        // The engine goes first, so components are torn down while the services still hold their
        // state; left to the base class, that would happen after the resets below.
        engine.reset();
        SocialService::ResetForTest();
        Analytics::ResetForTest();
        Network::SetReachabilityForTest(std::nullopt);
        AnalyticsMgr::DataDirFlag.reset();
        unsetenv(AdManager::APP_KEY_ENV);
    }

    // Attaches and configures but does not initialise: the app key stays empty until Initialize is
    // called.
    AdManager& MakeAdManager() {
        AdManager& ads = ActiveScene().CreateObject("AdManager").Attach<AdManager>();
        ConfigureAdManager(ads);
        return ads;
    }
};

TEST_F(FacadeTest, AdQueriesAnswerNothingLoadedAndRaiseNoEvent) {
    AdManager& ads = MakeAdManager();
    int rewards = 0, stateChanges = 0;
    AdManager::OnVideoReward.Add([&] { ++rewards; });
    AdManager::OnVideoRewardStateChanged.Add([&](RewardedAdState) { ++stateChanges; });
    // Three rounds of 20 frames, so an event raised some frames after a request would be counted
    // too.
    for (int frame = 0; frame < 3; ++frame) {
        EXPECT_FALSE(ads.IsRewardedVideoLoaded());
        EXPECT_FALSE(ads.IsInterstitialLoaded());
        EXPECT_FALSE(ads.ShowRewardedVideo());
        ads.ShowInterstitial();
        ads.ToggleBanner(true);
        engine->RunFrames(20);
    }
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(stateChanges, 0);
    EXPECT_FALSE(ads.videoRewarded);
}

TEST_F(FacadeTest, LoadCheckTimesAreTheCreationGameTimeInMilliseconds) {
    // Moves the clock off zero first: the expected value is then about 1500 ms, which a field left
    // at 0 could not match.
    RunUntilGameTime(1.5);
    const float expected = Time::GameTime() * 1000.0f;
    AdManager& ads = MakeAdManager();
    EXPECT_FLOAT_EQ(ads.previousRewardedVideoLoadCheck, expected);
    EXPECT_FLOAT_EQ(ads.previousInterstitialLoadCheck, expected);
    // No video has loaded, so the time of the last success stays at zero.
    EXPECT_EQ(ads.previousRewardedVideoLoadSuccess, 0.0f);
}

TEST_F(FacadeTest, TheAppKeyComesFromConfigurationUnlessTheEnvironmentSetsOne) {
    AdManager& ads = MakeAdManager();
    EXPECT_TRUE(ads.AppKey().empty());
    ads.Initialize();
    EXPECT_EQ(ads.AppKey(), AD_NETWORK_APP_KEY);
    EXPECT_EQ(AD_NETWORK_APP_KEY.size(), 8u);
    EXPECT_EQ(AD_NETWORK_APP_KEY.find_first_not_of("0123456789abcdef"), std::string_view::npos);

    // A variable that is set but empty counts as not set, and the configured key is kept.
    setenv(AdManager::APP_KEY_ENV, "", 1);
    ads.Initialize();
    EXPECT_EQ(ads.AppKey(), AD_NETWORK_APP_KEY);

    setenv(AdManager::APP_KEY_ENV, "0badc0de", 1);
    // Initialize reads the environment again on a repeated call, so the new value replaces the key
    // already held.
    ads.Initialize();
    EXPECT_EQ(ads.AppKey(), "0badc0de");
}

// Two reward screens open at once: each handler acts only on its own kinds.
class RewardScreen : public Component {
  public:
    explicit RewardScreen(std::vector<RewardedAdType> kinds) : kinds(std::move(kinds)) {}
    void OnCreate() override {
        // Removing before adding keeps a single registration even if OnCreate runs more than once
        // for the same component.
        AdManager::OnVideoReward.Remove(this, &RewardScreen::OnReward);
        AdManager::OnVideoReward.Add(this, &RewardScreen::OnReward);
    }
    // The event list outlives the component, so the handler has to be taken out before the object
    // is gone.
    void OnDestroy() override { AdManager::OnVideoReward.Remove(this, &RewardScreen::OnReward); }
    // The kind goes to the shared manager first, because OnReward reads it from there. An
    // AdManager must exist by then.
    void Claim(RewardedAdType kind) {
        AdManager::Instance->RewardedAdType = kind;
        OnReward();
    }
    void OnReward() {
        // Counts one grant per matching entry, so a kind listed twice would be granted twice.
        for (RewardedAdType k : kinds)
            if (AdManager::Instance->RewardedAdType == k) ++granted;
    }
    std::vector<RewardedAdType> kinds;
    int granted = 0;
};

TEST_F(FacadeTest, ARewardIsGrantedOnlyByTheScreenOfItsKind) {
    MakeAdManager();
    auto& levelCompleted =
        ActiveScene()
            .CreateObject("LevelCompleted")
            .Attach<RewardScreen>(
                std::vector{RewardedAdType::LVL_FINISHED_X_MONEY, RewardedAdType::LVL_FINISHED_CLAIM_GIFT});
    auto& shop = ActiveScene().CreateObject("Shop").Attach<RewardScreen>(
        std::vector{RewardedAdType::SHOP_EXTRA_GEMS});
    EXPECT_EQ(AdManager::OnVideoReward.Count(), 2u);

    shop.Claim(RewardedAdType::SHOP_EXTRA_GEMS);
    EXPECT_EQ(shop.granted, 1);
    EXPECT_EQ(levelCompleted.granted, 0);

    levelCompleted.Claim(RewardedAdType::LVL_FINISHED_CLAIM_GIFT);
    EXPECT_EQ(levelCompleted.granted, 1);
    EXPECT_EQ(shop.granted, 1);

    ActiveScene().Destroy(shop.Object());
    // The frame lets the destruction finish, and with it OnDestroy, before the handlers are
    // counted.
    engine->RunFrames(1);
    EXPECT_EQ(AdManager::OnVideoReward.Count(), 1u);
}

TEST_F(FacadeTest, AdvertiserTrackingOnlyLogs) {
    ScopedLogCapture log;
    AdManager::SetAdvertiserTrackingEnabled(true);
    // Exactly two lines are expected; the size is asserted first because both are then read by
    // index.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_NE(log.Lines()[0].find("advertiser tracking"), std::string::npos);
    EXPECT_NE(log.Lines()[1].find("This method only works on real iOS device."), std::string::npos);
}

TEST_F(FacadeTest, InternetConnectionFollowsReachability) {
    AppMgr& app = ActiveScene().CreateObject("AppMgr").Attach<AppMgr>();
    const struct {
        NetworkReachability reach;
        bool online;
    } cases[] = {
        {NetworkReachability::NotReachable, false},
        {NetworkReachability::ReachableViaCarrierDataNetwork, true},
        {NetworkReachability::ReachableViaLocalAreaNetwork, true},
    };
    // The same AppMgr is asked in all three cases, so an answer remembered from an earlier one
    // would fail.
    for (const auto& c : cases) {
        Network::SetReachabilityForTest(c.reach);
        EXPECT_EQ(app.HasInternetConnection(), c.online);
    }
}

class SceneLoadTest : public FacadeTest {
  protected:
    SceneLoadTest() {
        // The builder of this scene creates nothing, so a manager found after the load must have
        // come over from the scene before.
        engine->Scenes().Register("Next", [](Scene&) {});
    }
    void LoadNext() {
        engine->Scenes().OpenScene("Next");
        // The frame lets the scene change happen; the name check then confirms that the new scene
        // is the active one.
        engine->RunFrames(1);
        ASSERT_EQ(ActiveScene().Name(), "Next");
    }
};

TEST_F(SceneLoadTest, AnalyticsStartsInTheDataFolderAndSurvivesSceneLoads) {
    TempDir data;
    // Has to be set before the component is attached, since analytics is already started when
    // Attach returns.
    AnalyticsMgr::DataDirFlag = data.Path();
    ActiveScene().CreateObject("Analytics").Attach<AnalyticsMgr>();
    EXPECT_TRUE(Analytics::IsInitialized());
    EXPECT_EQ(Analytics::FilePath().parent_path(), data.Path());
    LoadNext();
    EXPECT_NE(engine->Scenes().FindFirst<AnalyticsMgr>(), nullptr);
}

TEST_F(SceneLoadTest, SocialSdkInitialisesReportsAnActivationAndSurvivesSceneLoads) {
    ScopedLogCapture log;
    ActiveScene().CreateObject("Social").Attach<SocialMgr>();
    EXPECT_TRUE(log.Contains("Initializing the social SDK"));
    // Attaching has made the request, but it stays open until Poll delivers the answer.
    EXPECT_TRUE(SocialService::InitPending());
    SocialService::Poll();
    EXPECT_TRUE(SocialService::IsInitialized());
    EXPECT_EQ(SocialService::ActivationCount(), 1);
    EXPECT_TRUE(log.Contains("The social SDK is initialized"));
    LoadNext();
    EXPECT_EQ(engine->Scenes().FindFirst<SocialMgr>(), SocialMgr::Instance.Get());
    // The comparison above would also hold if both sides were null, so the instance is checked
    // separately.
    ASSERT_NE(SocialMgr::Instance.Get(), nullptr);
}

TEST_F(FacadeTest, AFailedSocialInitialisationIsOnlyLogged) {
    // Set before the manager is attached, because attaching already sends the request.
    SocialService::SetFailForTest(true);
    ScopedLogCapture log;
    ActiveScene().CreateObject("Social").Attach<SocialMgr>();
    SocialService::Poll();
    EXPECT_FALSE(SocialService::IsInitialized());
    EXPECT_EQ(SocialService::ActivationCount(), 0);
    EXPECT_TRUE(log.Contains("Failed to initialize the social SDK"));
    EXPECT_FALSE(log.Contains("The social SDK is initialized"));
}

TEST_F(FacadeTest, AnInitialisedSdkOnlyGetsAnActivation) {
    // The SDK is brought up with empty callbacks, without a manager, so the activation counted
    // below comes from attaching one.
    SocialService::Init([] {}, [](bool) {});
    SocialService::Poll();
    ASSERT_TRUE(SocialService::IsInitialized());
    // Capturing starts after that first initialisation, so a line about initialising could only
    // come from the manager.
    ScopedLogCapture log;
    ActiveScene().CreateObject("Social").Attach<SocialMgr>();
    EXPECT_EQ(SocialService::ActivationCount(), 1);
    EXPECT_FALSE(SocialService::InitPending());
    EXPECT_FALSE(log.Contains("Initializing the social SDK"));
}

TEST_F(FacadeTest, ASocialManagerGoneBeforeTheSdkAnswersIsNotCalled) {
    SocialMgr& social = ActiveScene().CreateObject("Social").Attach<SocialMgr>();
    // The manager lives in the persistent scene, not the active one. DestroyNow removes it without
    // a frame, while its request is still open.
    engine->Scenes().Persistent().DestroyNow(social.Object());
    ScopedLogCapture log;
    // The answer now arrives for a manager that no longer exists, followed by a notice that the
    // game was hidden; neither may reach it.
    SocialService::Poll();
    SocialService::SimulateGameShownForTest(false);
    EXPECT_FALSE(log.Contains("The social SDK is initialized"));
}

}  // namespace
