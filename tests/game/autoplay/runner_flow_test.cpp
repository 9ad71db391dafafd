// The runner's own stand-in for the dialogs, in a scene without the interface: a won level's
// line counts the gems the win stored, so the lines still add up to the stored balance.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/autoplay/autoplay_runner.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "platform/scene/template.h"
#include "support/game_scenario.h"

namespace {

using testing::HasSubstr;

class RunnerFlowTest : public GameScenario {
  protected:
    RunnerFlowTest() {
        Active().CreateObject("GMgr").Attach<GMgr>();
        Active().CreateObject("LevelMgr").Attach<LevelMgr>().SetLevels({&level});
        runner = &Active()
                      .CreateObject("Autoplay")
                      .Attach<AutoplayRunner>(
                          *script, 2, [this](const std::string& l) { lines.push_back(l); },
                          std::make_unique<RunnerFlow>());
    }
    /// Until the runner's finger has begun the level.
    bool Begun() {
        bool begun = false;
        auto c = GMgr::OnLevelBegin.Add([&] { begun = true; });
        engine->RunUntil([&] { return begun; }, 2000);
        GMgr::OnLevelBegin.Remove(c);
        return begun;
    }

    Template level{"Level", [](Scene& s) -> SceneObject& { return s.CreateObject("Level"); }};
    AutoplayRunner* runner = nullptr;
    std::vector<std::string> lines;
};

TEST_F(RunnerFlowTest, AWinsLineCountsTheGemsTheWinStoredAndASecretEntryNone) {
    ASSERT_TRUE(Begun());
    GMgr::Instance->CollectedGems(7);
    GMgr::Instance->OnWin(0, false);
    ASSERT_TRUE(Begun());
    GMgr::Instance->CollectedGems(5);
    GMgr::Instance->OnWin(2, true);
    LevelMgr::Instance->LoadNextLevel();  // as the secret trigger does after its wait
    engine->RunUntil([&] { return runner->Done(); }, 5000);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("level 1 won gems=7 "));
    EXPECT_THAT(lines[0], HasSubstr(" credited=7"));
    EXPECT_THAT(lines[1], HasSubstr(" credited=0"));
    EXPECT_EQ(Storage::CurrencyMain(), 7);
}

}  // namespace
