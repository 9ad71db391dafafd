/*
 * Checks how an AudioManager turns Play requests into started sounds: which are queued, throttled,
 * dropped or logged, and which switches silence them. The fixture writes four short clips, and
 * Build makes a manager, with or without a GameSettings beside it, and hands back its two sources.
 * A test then makes requests and runs frames, because accepted effects wait in a queue and start
 * when a frame runs, not inside Play. What started is read by clip name from the record behind
 * Sound(). The engine, the store and the Instance references are shared state, so tests that loop
 * over cases rebuild the engine and the store for each case.
 */
#include "game/services/audio_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "content/audio_objects.h"
#include "game/data/storage.h"
#include "game/services/game_settings.h"
#include "game/services/services_fixture.h"

namespace {

// Plain pointers into the scene, taken from the manager's own fields. They own nothing and are
// good only while the engine that holds the scene lives, so a case that resets the engine has to
// build a new rig.
struct AudioRig {
    AudioManager* manager = nullptr;
    AudioSource* music = nullptr;
    AudioSource* fx = nullptr;
};

class AudioManagerTest : public ServicesTest {
  protected:
    AudioManagerTest() {
        // The number is the clip's length in seconds. FAIL at 1.0 is long enough for SINGLE
        // requests to fall clearly inside and outside it. No clip is written for WIN, which the
        // missing-clip tests depend on.
        WriteClip("Sounds/FX/COINPICKUP", 0.3f);
        WriteClip("Sounds/FX/BALLOONPOP", 0.15f);
        WriteClip("Sounds/FX/FAIL", 1.0f);
        WriteClip("Sounds/Music/MUSIC_LOOP", 2.0f);
    }

    // Whatever a test wants the store to hold at creation must be written before this call, since
    // GameSettings copies the stored switch when it is made. Passing false leaves GameSettings
    // out, either to test the manager without one or to add a second manager to a scene that
    // already has one.
    AudioRig Build(bool withSettings = true) {
        Scene& scene = ActiveScene();
        Scene::BuildScope scope(scene);
        if (withSettings) scene.CreateObject("GameSettings").Attach<GameSettings>();
        AudioRig rig;
        rig.manager = &BuildAudioManagerObject(scene);
        rig.music = rig.manager->musicAudioSource.Get();
        rig.fx = rig.manager->fxAudioSource.Get();
        return rig;
    }

    // The count runs over the whole record, not just the last frame, so tests compare running
    // totals: a second accepted request takes it from 1 to 2.
    int Starts(const char* clip) { return Sound().CountStarts(clip); }
};

TEST_F(AudioManagerTest, LoadsEveryClipThatExistsQuietlyAndNoneForNone) {
    ScopedLogCapture log;
    AudioRig rig = Build();
    // The message is evaluated only when the expectation fails, so front() is never called on an
    // empty log.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    EXPECT_EQ(rig.manager->ClipOf(FxType::NONE), nullptr);
    // WIN has no clip here. Loading leaves it null without a log line; the complaint comes only
    // when the clip is requested.
    EXPECT_EQ(rig.manager->ClipOf(FxType::WIN), nullptr);
    ASSERT_NE(rig.manager->ClipOf(FxType::FAIL), nullptr);
    EXPECT_FLOAT_EQ(rig.manager->ClipOf(FxType::FAIL)->Length(), 1.0f);
    EXPECT_EQ(AudioManager::Instance.Get(), rig.manager);
}

TEST_F(AudioManagerTest, EveryTypeButNoneAndTheMusicHaveGeneratedClips) {
    // Must come before Build, because the clips are loaded while the manager is made. From here on
    // they come from the previous root and not from the four files written by the fixture.
    Resources::SetContentRoot(previousRoot);
    ScopedLogCapture log;
    AudioRig rig = Build();
    EXPECT_TRUE(log.Lines().empty());
    ASSERT_NE(rig.music->Clip(), nullptr);
    EXPECT_TRUE(rig.music->Loop());
    // Starts at 1 to leave out NONE. With FX_TYPE_COUNT at 22 this covers the values 1 to 21.
    for (int value = 1; value < FX_TYPE_COUNT; ++value)
        EXPECT_NE(rig.manager->ClipOf(static_cast<FxType>(value)), nullptr)
            << ToString(static_cast<FxType>(value));
}

TEST_F(AudioManagerTest, FrameModeKeepsOneRequestPerTypeAndFrame) {
    AudioRig rig = Build();
    // Moves past the start of the run, so that the throttle is tested between ordinary frames;
    // requests before the first frame have their own test.
    engine->RunFrames(1);

    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    // The limit is held per type: the two COINPICKUP requests share one start, while BALLOONPOP in
    // the same frame still gets its own.
    rig.manager->Play(FxType::BALLOONPOP, FxPlayMode::FRAME, 0.35f);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 1);
    EXPECT_EQ(Starts("BALLOONPOP"), 1);

    // One request in each of two successive frames. Both are accepted, which takes the total from
    // 1 to 3.
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 3);
}

TEST_F(AudioManagerTest, RequestsAreStartedAsOneShotsLateInTheFrameTheyWereMadeIn) {
    struct Requester : Component {
        void OnFrame() override {
            AudioManager::Instance->Play(FxType::BALLOONPOP, FxPlayMode::FRAME, 0.35f);
            // Kept so that the test can compare the frame of the request with the frame of the
            // start.
            frame = Time::FrameCount();
        }
        int64_t frame = 0;
    };
    // The manager has to exist before the requester runs, since its OnFrame uses
    // AudioManager::Instance without a check.
    AudioRig rig = Build();
    Requester& requester = ActiveScene().CreateObject("Requester").Attach<Requester>();
    engine->RunFrames(1);

    ASSERT_EQ(Sound().Starts().size(), 2u);  // the music, then the effect
    const AudioStart& music = Sound().Starts()[0];
    EXPECT_EQ(music.clip, "MUSIC_LOOP");
    EXPECT_TRUE(music.loop);
    const AudioStart& pop = Sound().Starts()[1];
    EXPECT_EQ(pop.clip, "BALLOONPOP");
    EXPECT_TRUE(pop.oneShot);
    EXPECT_EQ(pop.source, "FX");
    EXPECT_FLOAT_EQ(pop.volume, 0.35f);
    // Equal numbers show that the queue is emptied after the requester's OnFrame in the same
    // frame; a queue emptied before it would start the effect one frame later.
    EXPECT_EQ(pop.frame, requester.frame);
    (void)rig;
}

// SINGLE compares the time since the type's last accepted request with the clip's length. For FAIL
// that is 1.0 s: the request 0.4 s after the first is dropped, the one 1.2 s after it is accepted.
TEST_F(AudioManagerTest, SingleModeDropsRequestsWithinTheClipLength) {
    AudioRig rig = Build();
    // The first request is accepted even though the run is younger than the clip.
    RunUntilGameTime(0.1);
    // Read in the same frame as the first request, so that 0.4 and 1.2 are offsets from that
    // request and not from the start of the run.
    const double first = Time::GameTimePrecise();
    rig.manager->Play(FxType::FAIL, FxPlayMode::SINGLE);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("FAIL"), 1);

    RunUntilGameTime(first + 0.4);
    rig.manager->Play(FxType::FAIL, FxPlayMode::SINGLE);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("FAIL"), 1);

    RunUntilGameTime(first + 1.2);
    rig.manager->Play(FxType::FAIL, FxPlayMode::SINGLE);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("FAIL"), 2);
}

TEST_F(AudioManagerTest, SingleModeMeasuresFromTheLastAcceptedRequestOfEitherMode) {
    AudioRig rig = Build();
    // By now the run is older than the 1.0 s clip, so the age of the run cannot be what turns the
    // SINGLE request away. Only the FRAME request one frame earlier can.
    RunUntilGameTime(2.0);
    rig.manager->Play(FxType::FAIL, FxPlayMode::FRAME);
    engine->RunFrames(1);
    rig.manager->Play(FxType::FAIL, FxPlayMode::SINGLE);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("FAIL"), 1);
}

TEST_F(AudioManagerTest, RequestsBeforeTheFirstFrameAreNotThrottled) {
    AudioRig rig = Build();
    // The frame count is still 0. A throttle that used 0 to mean "not yet requested" and simply
    // compared frame numbers would take this first request for a repeat.
    ASSERT_EQ(Time::FrameCount(), 0);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 1);
}

TEST_F(AudioManagerTest, NoneDoesNothingAndLogsNothing) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    // The music has already started, so the test compares the count before and after instead of
    // expecting zero.
    const size_t before = Sound().Starts().size();
    ScopedLogCapture log;
    rig.manager->Play(FxType::NONE, FxPlayMode::FRAME);
    rig.manager->Play(FxType::NONE, FxPlayMode::SINGLE);
    engine->RunFrames(1);
    EXPECT_EQ(Sound().Starts().size(), before);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AudioManagerTest, AMissingClipIsLoggedAtEveryRequest) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    const size_t before = Sound().Starts().size();
    ScopedLogCapture log;
    // Both requests of this frame are logged, although FRAME accepts one per type and frame: a
    // missing clip is reported without being throttled. With the SINGLE request below that makes 2
    // + 1 = 3 lines.
    rig.manager->Play(FxType::WIN, FxPlayMode::FRAME);
    rig.manager->Play(FxType::WIN, FxPlayMode::FRAME);
    engine->RunFrames(1);
    rig.manager->Play(FxType::WIN, FxPlayMode::SINGLE);
    engine->RunFrames(1);
    EXPECT_EQ(log.Count("Requested clip not found: WIN"), 3);
    EXPECT_EQ(Sound().Starts().size(), before);
}

TEST_F(AudioManagerTest, AValueOutsideTheEnumerationIsReportedNotIndexed) {
    AudioRig rig = Build();
    ScopedLogCapture log;
    // One value just past the end (22) and one below zero (-3). The lines are expected without
    // running a frame, so the report is made inside Play, and it carries the number because no
    // name belongs to it.
    rig.manager->Play(static_cast<FxType>(FX_TYPE_COUNT), FxPlayMode::FRAME);
    rig.manager->Play(static_cast<FxType>(-3), FxPlayMode::SINGLE);
    EXPECT_EQ(log.Count("Requested clip not found: 22"), 1);
    EXPECT_EQ(log.Count("Requested clip not found: -3"), 1);
}

TEST_F(AudioManagerTest, TheLastRequestOfAFrameSetsTheSharedPitch) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    // Drops the start of the music from the record, so that the two effects are entries 0 and 1,
    // in the order they were requested.
    Sound().ClearStarts();
    rig.manager->Play(FxType::BALLOONPOP, FxPlayMode::FRAME, 1.0f, 0.8f);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME, 1.0f, 1.5f);
    engine->RunFrames(1);
    ASSERT_EQ(Sound().Starts().size(), 2u);
    EXPECT_EQ(Sound().Starts()[0].clip, "BALLOONPOP");
    EXPECT_EQ(Sound().Starts()[1].clip, "COINPICKUP");
    EXPECT_FLOAT_EQ(Sound().Starts()[1].pitch, 1.5f);
    // The pitch sits on the source that both effects share, so the 1.5 of the later request
    // replaces the 0.8 of the earlier one.
    EXPECT_FLOAT_EQ(rig.fx->Pitch(), 1.5f);
}

// Each row switches one thing off before creation or before the request; no effect may start.
TEST_F(AudioManagerTest, NothingPlaysWhileAnySoundSwitchIsOff) {
    struct Case {
        const char* name;
        bool storedSetting;                  // "sound_enabled", copied by GameSettings at creation
        std::optional<bool> runtimeSetting;  // GameSettings' copy changed before the request
        int managerKey;                      // "PLAYER_SOUND_ENABLED" at creation
    };
    const Case cases[] = {
        {"stored setting off", false, std::nullopt, 1},
        {"run-time copy off", true, false, 1},
        {"manager switch off", true, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: the old engine goes first, then a fresh store takes over, then a new
        // engine is made, and only then are the switches written. Nothing from the fixture or the
        // previous case is left for Build to pick up.
        engine.reset();
        ScopedPlayerStore freshStore;
        engine = std::make_unique<Engine>();
        AudioSystem::Install(nullptr);
        Storage::SoundEnabled.SetValue(c.storedSetting);
        PlayerStore::Get().WriteInt(AudioManager::SOUND_ENABLED_KEY, c.managerKey);
        AudioRig rig = Build();
        // The manager is already made at this point, so this row passes only if Play asks
        // GameSettings at the request and does not rely on a value taken at creation.
        if (c.runtimeSetting) GameSettings::Instance->SetSoundEnabled(*c.runtimeSetting);
        engine->RunFrames(1);
        rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
        rig.manager->Play(FxType::FAIL, FxPlayMode::SINGLE);
        engine->RunFrames(2);
        // One type is requested in each mode, so a switch respected in only one of the modes would
        // bring the sum above 0.
        EXPECT_EQ(Starts("COINPICKUP") + Starts("FAIL"), 0);
        // Ends the engine while the case's own store is still in place; freshStore is a local of
        // the loop body and goes right after this line.
        engine.reset();
    }
}

// A request with the setting off touches no source; the settings dialog's change of the setting
// silences the music and brings it back.
TEST_F(AudioManagerTest, TheSoundSettingGovernsTheMusicWhenItChanges) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    ASSERT_TRUE(rig.music->IsPlaying());
    GameSettings::Instance->SetSoundEnabled(false);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_TRUE(rig.music->IsPlaying()) << "a dropped request leaves the music alone";
    EXPECT_EQ(Starts("COINPICKUP"), 0);
    // Changing GameSettings alone does not reach the sources. The manager has to be told, and it
    // then stops or restarts the music within the call, with no frame in between.
    rig.manager->SoundSettingChanged();
    EXPECT_FALSE(rig.music->IsPlaying());
    GameSettings::Instance->SetSoundEnabled(true);
    rig.manager->SoundSettingChanged();
    EXPECT_TRUE(rig.music->IsPlaying());
    EXPECT_TRUE(rig.fx->Enabled());
}

// Either switch off when the manager is made: the music never starts. The manager's own switch
// also disables the effects source; the game's setting drops effects at the request instead.
TEST_F(AudioManagerTest, ASoundSwitchOffAtCreationKeepsTheMusicSilent) {
    struct Case {
        const char* name;
        bool storedSetting;
        int managerKey;
        bool fxEnabled;
    };
    const Case cases[] = {{"manager switch off", true, 0, false}, {"stored setting off", false, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.reset();
        ScopedPlayerStore freshStore;
        engine = std::make_unique<Engine>();
        AudioSystem::Install(nullptr);
        Storage::SoundEnabled.SetValue(c.storedSetting);
        PlayerStore::Get().WriteInt(AudioManager::SOUND_ENABLED_KEY, c.managerKey);
        AudioRig rig = Build();
        engine->RunFrames(1);
        EXPECT_EQ(rig.fx->Enabled(), c.fxEnabled);
        EXPECT_FALSE(rig.music->Enabled());
        EXPECT_FALSE(rig.music->IsPlaying());
        // The record covers the whole run, so this also rules out music that started and was
        // stopped again before the checks.
        EXPECT_EQ(Sound().CountStarts("MUSIC_LOOP"), 0);
        engine.reset();
    }
}

TEST_F(AudioManagerTest, ADroppedRequestLeavesTheThrottleUntouched) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    GameSettings::Instance->SetSoundEnabled(false);
    rig.manager->Play(FxType::FAIL, FxPlayMode::SINGLE);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    GameSettings::Instance->SetSoundEnabled(true);
    // Both requests are repeated in the frame of the dropped ones. Had those been noted as
    // accepted, FRAME would refuse the second COINPICKUP and SINGLE the second FAIL.
    rig.manager->Play(FxType::FAIL, FxPlayMode::SINGLE);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("FAIL"), 1);
    EXPECT_EQ(Starts("COINPICKUP"), 1);
}

TEST_F(AudioManagerTest, WithoutGameSettingsTheStoredSettingDecides) {
    Storage::SoundEnabled.SetValue(false);
    AudioRig rig = Build(false);
    engine->RunFrames(1);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 0);
    // With no GameSettings there is no copy to go stale: the store is consulted at the request, so
    // this change counts for the very next Play.
    Storage::SoundEnabled.SetValue(true);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 1);
}

TEST_F(AudioManagerTest, MutedQueueIsDroppedNotDeferred) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    // Above zero, this makes the frame empty the queue without starting anything. The second
    // frame, with the value back at 0, shows that the request was not kept for later.
    rig.manager->fxMutesIn = 1000;
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    rig.manager->fxMutesIn = 0;
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 0);
}

TEST_F(AudioManagerTest, FilterFxQueueRemovesOnlyThatType) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    rig.manager->Play(FxType::BALLOONPOP, FxPlayMode::FRAME);
    // Works on requests that are still waiting, so it has to be called after Play and before the
    // frame that would start them.
    rig.manager->FilterFxQueue(FxType::COINPICKUP);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 0);
    EXPECT_EQ(Starts("BALLOONPOP"), 1);
}

TEST_F(AudioManagerTest, SwitchPropertiesReadAndWriteTheirKeys) {
    AudioRig rig = Build();
    engine->RunFrames(1);
    EXPECT_TRUE(rig.manager->MusicEnabled());
    EXPECT_TRUE(rig.manager->SoundEnabled());

    rig.manager->SetMusicEnabled(false);
    // The default of -1 tells a key that was never written from one written as 0. No frame is run
    // here: the setter itself writes the key and stops the music.
    EXPECT_EQ(PlayerStore::Get().ReadInt(AudioManager::MUSIC_ENABLED_KEY, -1), 0);
    EXPECT_FALSE(rig.music->IsPlaying());
    EXPECT_FALSE(rig.manager->MusicEnabled());
    rig.manager->SetMusicEnabled(true);
    EXPECT_EQ(PlayerStore::Get().ReadInt(AudioManager::MUSIC_ENABLED_KEY, -1), 1);
    EXPECT_TRUE(rig.music->IsPlaying());

    rig.manager->SetSoundEnabled(false);
    EXPECT_EQ(PlayerStore::Get().ReadInt(AudioManager::SOUND_ENABLED_KEY, -1), 0);
    rig.manager->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 0);

    // Only 1 counts as on.
    PlayerStore::Get().WriteInt(AudioManager::SOUND_ENABLED_KEY, 2);
    EXPECT_FALSE(rig.manager->SoundEnabled());
}

TEST_F(AudioManagerTest, ASecondManagerRemovesItselfAndTheFirstKeepsPlaying) {
    AudioRig first = Build();
    // Built without settings, as the GameSettings of the first Build is still in the scene.
    AudioRig second = Build(false);
    // The second manager is gone after this frame, so second.manager must not be used from here
    // on. The request below goes through Instance, which still names the first.
    engine->RunFrames(1);
    EXPECT_EQ(AudioManager::Instance.Get(), first.manager);
    EXPECT_EQ(ActiveScene().FindAll<AudioManager>().size(), 1u);
    AudioManager::Instance->Play(FxType::COINPICKUP, FxPlayMode::FRAME);
    engine->RunFrames(1);
    EXPECT_EQ(Starts("COINPICKUP"), 1);
    (void)second;
}

}  // namespace
