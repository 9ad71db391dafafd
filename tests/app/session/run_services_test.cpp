// The sound and the store a run opens are closed once, however the run ends: after a start-up
// that fails the store's file is whole and free for the next run, and a scope closed early
// leaves alone what was installed after it.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/game_session.h"
#include "app/run_services.h"
#include "content/level_schema.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_system.h"
#include "platform/device/debug_log.h"
#include "platform/resources/resources.h"
#include "platform/store/memory_store.h"
#include "platform/store/player_store.h"
#include "platform/store/sqlite_store.h"
#include "support/temp_dir.h"

namespace {

TEST(RunServices, AStartThatFailsStillClosesTheSoundAndTheStore) {
    DebugLog::SetEchoToStderr(false);
    ASSERT_TRUE(InstallCourseFrom(LevelsFolder()));
    TempDir dir;
    {
        RunServices services(dir.Path());
        services.OpenSound(std::make_unique<SilentAudioDevice>());
        ASSERT_TRUE(PlayerStore::Get().WriteInt("LevelTotal", 7));
        SessionOptions setup;
        setup.headless = true;
        setup.dataDir = dir.Path();
        setup.record = dir / "no such folder" / "run.rec";  // start-up stops here
        std::string error;
        EXPECT_EQ(GameSession::Start(setup, error), nullptr);
        EXPECT_NE(error.find("cannot record"), std::string::npos) << error;
    }
    EXPECT_EQ(AudioSystem::CurrentOrNull(), nullptr) << "the sound device is closed";
    EXPECT_EQ(dynamic_cast<SqliteStore*>(&PlayerStore::Get()), nullptr) << "the store is closed";
    // Closed means unlocked and complete: the next run opens the same file and finds the write.
    std::unique_ptr<SqliteStore> next = SqliteStore::Open(dir / PlayerStore::FILE_NAME);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->ReadInt("LevelTotal"), 7);
    Resources::Clear();
    DebugLog::SetEchoToStderr(true);
}

TEST(RunServices, ClosingEarlyClosesOnceAndLeavesLaterServicesAlone) {
    DebugLog::SetEchoToStderr(false);
    TempDir dir;
    auto services = std::make_unique<RunServices>(dir.Path());
    services->OpenSound(std::make_unique<SilentAudioDevice>());
    services->Close();
    ASSERT_EQ(AudioSystem::CurrentOrNull(), nullptr);
    // What comes after the scope's own services is not its to close.
    AudioSystem& later = AudioSystem::Install(std::make_unique<SilentAudioDevice>());
    ScopedPlayerStore laterStore(std::make_unique<MemoryStore>());
    KeyValueStore* const installed = &PlayerStore::Get();
    services->Close();
    services.reset();
    EXPECT_EQ(AudioSystem::CurrentOrNull(), &later);
    EXPECT_EQ(&PlayerStore::Get(), installed);
    AudioSystem::Shutdown();
    DebugLog::SetEchoToStderr(true);
}

}  // namespace
