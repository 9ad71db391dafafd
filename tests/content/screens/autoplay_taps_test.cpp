// Autoplay through the interface: the runner's press on the start area begins the level, and
// leaving it taps the result dialogs' buttons, so the gems are credited as for a player.

#include "game/screens/autoplay_taps.h"
#include "game/autoplay/autoplay_runner.h"
#include "screens_fixture.h"

namespace {

using AutoplayTaps = ScreensTest;

TEST_F(AutoplayTaps, AWinIsLeftThroughClaimAndContinueAndAFailureThroughTryAgain) {
    // The runner reports one line for each level it finishes, so the size is 1 after the win and 2
    // after the failure.
    std::vector<std::string> lines;
    AutoplayRunner& runner = engine->Scenes()
                                 .Active()
                                 .CreateObject("Autoplay")
                                 .AddComponent<AutoplayRunner>(
                                     *script, 0, [&](const std::string& line) { lines.push_back(line); });
    UseInterfaceForAutoplay(runner, *script);
    LevelMgr::Instance->LoadLevel();  // the runner starts from a level's load
    ASSERT_TRUE(RunUntil([] { return UIMgr::Instance->duringBattleUI->ActiveSelf(); }, 5))
        << "the runner's press on the start area began the level";
    int starts = 0;
    for (const std::string& line : Analytics::RecentLines())
        starts += line.find("\"Start\"") != std::string::npos;
    EXPECT_EQ(starts, 1) << "begun once";

    GMgr::Instance->CollectedGems(30);
    GMgr::Instance->OnWin(0, false);
    ASSERT_TRUE(RunUntil([] { return Storage::CurrencyMain() > 0; }, 10)) << "claimed";
    // The arrow's position at the tap is not fixed, so the exact credit is not either. It is 30
    // gems times a whole multiplier of 2 or more: a multiple of 30 and at least 60.
    EXPECT_EQ(Storage::CurrencyMain() % 30, 0);
    EXPECT_GE(Storage::CurrencyMain(), 60) << "at least x2";
    ASSERT_TRUE(RunUntil(
        [] {
            // The total counts levels won, so 1 goes with Level2 being loaded. Both are awaited
            // together, because the count alone would not show that the next level is there.
            return Storage::LevelTotal.Value() == 1 && LevelMgr::Instance->CurrentLevel &&
                   LevelMgr::Instance->CurrentLevel->Name() == "Level2";
        },
        15))
        << "continued to the next level";
    ASSERT_EQ(lines.size(), 1u);
    // rfind with position 0 can match only at the start, so this checks a prefix and leaves the
    // rest of the line free.
    EXPECT_EQ(lines[0].rfind("level 1 won gems=30", 0), 0u) << lines[0];

    ASSERT_TRUE(RunUntil([] { return UIMgr::Instance->duringBattleUI->ActiveSelf(); }, 10)) << "begun again";
    GMgr::Instance->OnFail(0);
    ASSERT_TRUE(RunUntil([&] { return Shown<LevelFailedDialog>() != nullptr; }, 5));
    ASSERT_TRUE(RunUntil([] { return !DialogMgr::Instance->AreThereActiveDialogs(); }, 10)) << "tried again";
    Loaded();
    // Trying again reloads the same level; a failure must not move the player on.
    EXPECT_EQ(LevelMgr::Instance->CurrentLevel->Name(), "Level2");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("level 2 lost", 0), 0u) << lines[1];
}

}  // namespace
