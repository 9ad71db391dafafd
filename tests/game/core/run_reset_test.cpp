// Two runs of the engine one after the other in one process: nothing the first run left in
// process-wide state reaches the second.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/const.h"
#include "game/data/storage.h"
#include "game/services/ad_manager.h"
#include "game/util/logs.h"
#include "game/util/screen_utils.h"
#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/tween/tween_engine.h"

namespace {

struct Counts {
    int mainChanged = 0, secondChanged = 0, gemsChanged = 0, skinChanged = 0, rewards = 0;
};

// What the first run does: subscribes everywhere without unsubscribing, captures a view,
// writes the stand-in store, plays a sound, moves time on and switches the debug lines on.
void FirstRun(Counts& counts, std::shared_ptr<const AudioClip> clip) {
    Engine engine;
    Storage::OnCurrencyMainChanged.Add([&] { ++counts.mainChanged; });
    Storage::OnCurrencySecondChanged.Add([&] { ++counts.secondChanged; });
    Storage::OnGemsChanged.Add([&] { ++counts.gemsChanged; });
    Storage::SkinHelmet.OnSelectedSkinChanged.Add([&] { ++counts.skinChanged; });
    AdManager::OnVideoReward.Add([&] { ++counts.rewards; });
    AdManager::OnVideoRewardStateChanged.Add([&](RewardedAdState) { ++counts.rewards; });

    SceneObject& camera = engine.Scenes().Active().CreateObject("Camera");
    camera.SetTag("MainCamera");
    Camera& cam = camera.Attach<Camera>();
    cam.SetOrthographic(true);
    cam.SetOrthographicSize(7);
    cam.SetAspect(0.5f);
    engine.Scenes().Active().CreateObject("ScreenUtils").Attach<ScreenUtils>();
    ASSERT_FLOAT_EQ(ScreenUtils::orthographicSize, 7);

    Storage::SetCurrencyMain(500);
    Storage::LevelTotal.SetValue(4);
    AudioSystem::Current().Play(clip, AudioSystem::NewGroupId(), 1, true, false, "music");
    ASSERT_EQ(AudioSystem::Current().Silent()->Starts().size(), 1u);
    Logs::DEBUG = true;
    Time::SetTimeScale(3);
    engine.RunFrames(10);
    ASSERT_EQ(counts.mainChanged, 1);
}

TEST(RunReset, NothingOfOneRunReachesTheNext) {
    PlayerStore::Install(nullptr);  // the stand-in, as in a process that installed nothing
    AudioSystem::Install(nullptr);
    auto clip = std::make_shared<AudioClip>("music", std::vector<float>(4800, 0.0f), 48000, 1);
    Counts counts;
    FirstRun(counts, clip);

    // Between runs time reads as at start.
    EXPECT_EQ(Time::FrameCount(), 0);
    EXPECT_EQ(Time::GameTimePrecise(), 0);

    Engine engine;
    EXPECT_EQ(Time::TimeScale(), 1);
    Storage::SetCurrencyMain(1);
    Storage::SetCurrencySecond(1);
    Storage::SetKeys(1);
    Storage::SkinHelmet.SetSelected(2);
    EXPECT_EQ(counts.mainChanged, 1);
    EXPECT_EQ(counts.secondChanged, 0);
    EXPECT_EQ(counts.gemsChanged, 0);
    EXPECT_EQ(counts.skinChanged, 0);
    EXPECT_TRUE(AdManager::OnVideoReward.Empty());
    EXPECT_TRUE(AdManager::OnVideoRewardStateChanged.Empty());
    EXPECT_EQ(counts.rewards, 0);

    EXPECT_FALSE(ScreenUtils::MainCamera);
    EXPECT_EQ(ScreenUtils::orthographicSize, 0);
    EXPECT_EQ(ScreenUtils::ASPECT_RATIO, 0);

    // The stand-in store starts empty; only this run's write is there.
    EXPECT_EQ(Storage::LevelTotal.Value(), 0);
    EXPECT_EQ(Storage::CurrencyMain(), 1);

    EXPECT_TRUE(AudioSystem::Current().Silent()->Starts().empty());
    EXPECT_EQ(AudioSystem::Current().Mixer().VoiceCount(), 0);
    EXPECT_FALSE(Logs::DEBUG);
}

// A store someone installed is theirs: runs come and go, its values stay.
TEST(RunReset, AnInstalledStoreOutlivesTheRuns) {
    ScopedPlayerStore store;
    {
        Engine engine;
        Storage::LevelTotal.SetValue(9);
    }
    Engine engine;
    EXPECT_EQ(Storage::LevelTotal.Value(), 9);
    EXPECT_EQ(&store.Store(), &PlayerStore::Get());
}

// A run's warn-once lines warn again in the next run; a tween made with no engine running is
// dropped when one starts.
TEST(RunReset, WarnOnceLinesAndIdleTweensBelongToOneRun) {
    ScopedLogCapture log;
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        EXPECT_TRUE(Const::Colors().BalloonColors.empty());
        EXPECT_TRUE(Const::Curves().warpX.Empty());
    }
    EXPECT_EQ(log.Count("configuration asset Const is not loaded"), 2);

    float value = 0;
    Tween idle = CurrentTweens().To([&] { return value; }, [&](float v) { value = v; }, 1.0f, 1.0f);
    EXPECT_TRUE(idle.IsActive());
    Engine engine;
    EXPECT_FALSE(idle.IsActive());
}

}  // namespace
