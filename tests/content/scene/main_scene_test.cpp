// The main scene with the game core in it: a level authored into its loader is loaded before
// the player does anything, and a press of the mouse on a Linux desktop reaches the controls.

#include <gtest/gtest.h>

#include "content/content.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/controls.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/resources/resources.h"
#include "platform/scene/template.h"
#include "platform/store/player_store.h"

namespace {

TEST(MainScene, TheGameManagerLoadsTheFirstLevelAndTheMouseSteersOnALinuxDesktop) {
    DebugLog::SetEchoToStderr(false);
    PlatformInfo::SetForTest(PlatformKind::Linux);
    ScopedPlayerStore store;
    Resources::Clear();
    {
        Engine engine;
        Input input(engine);
        InputScript& script = input.UseSource<InputScript>();
        RegisterContent(engine);
        ASSERT_TRUE(engine.Scenes().OpenSceneNow(kMainSceneName));
        ASSERT_TRUE(GMgr::Instance);
        ASSERT_TRUE(LevelMgr::Instance);
        ASSERT_TRUE(Controls::Instance);

        Template level("FirstLevel", [](Scene& s) -> SceneObject& { return s.CreateObject("Root"); });
        LevelMgr::Instance->SetLevels({&level});
        ASSERT_TRUE(engine.RunUntil([] { return GMgr::Instance->GameRunning; }, 600));
        ASSERT_TRUE(LevelMgr::Instance->CurrentLevel);
        EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "FirstLevel");

        script.Press(100, 100);
        engine.RunFrames(1);
        EXPECT_TRUE(Controls::Instance->TouchDown);
        EXPECT_TRUE(Controls::Instance->IsDragging);
        EXPECT_EQ(Storage::LevelAttempts.Value(), 0);
    }
    Resources::Clear();
    PlatformInfo::ResetForTest();
}

}  // namespace
