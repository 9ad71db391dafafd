// The developer path to pictures of the screens the autoplay never opens: each visit opens its
// screen once the level stands and makes its steps on it, as its buttons would.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "content/screen_visit.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/settings_dialog.h"
#include "game/services/game_settings.h"
#include "screens_fixture.h"

namespace {

class Visit : public ScreensTest {
  protected:
    // The visit is attached to an object of the active scene, so the reference is good only while
    // that object lives.
    ScreenVisit& Start(VisitedScreen screen) {
        return engine->Scenes().Active().CreateObject("ScreenVisit").Attach<ScreenVisit>(screen);
    }
};

TEST_F(Visit, TheSettingsSwitchesGoOffOneByOneAndComeBackOn) {
    ScreenVisit& visit = Start(VisitedScreen::Settings);
    ASSERT_TRUE(RunUntil([&] { return Shown<SettingsDialog>() != nullptr; }, 5));
    const auto state = [] { return std::pair{GameSettings::SoundOn(), GameSettings::VibrationOn()}; };
    // Starts with the present state, so seen.back() below has an element from the first poll on.
    std::vector<std::pair<bool, bool>> seen{state()};
    ASSERT_TRUE(RunUntil(
        [&] {
            if (state() != seen.back()) seen.push_back(state());
            return visit.Done();
        },
        20));
    // Pairs of sound and vibration. Only changes are recorded, so the list also proves that no
    // other state was seen between these four.
    const std::vector<std::pair<bool, bool>> want{{true, true}, {false, true}, {false, false}, {true, true}};
    EXPECT_EQ(seen, want);
    EXPECT_NE(Shown<SettingsDialog>(), nullptr) << "the settings stay up for the pictures";
}

TEST_F(Visit, TheChestsOfTwoHundredAndFiftyAndFiveHundredOpenFirst) {
    ScreenVisit& visit = Start(VisitedScreen::Chests);
    ASSERT_TRUE(RunUntil([&] { return Shown<ChestsDialog>() != nullptr; }, 5));
    ChestsDialog& chests = *Shown<ChestsDialog>();
    // Whatever the draw gave them, two chests hold the larger amounts.
    chests.chestButtons[2]->HasSkin = chests.chestButtons[6]->HasSkin = false;
    // The larger amount gets the lower index, so the expected order of 6 and then 2 comes neither
    // from walking the buttons in turn nor from taking the largest first.
    chests.chestButtons[2]->GemsCount = 500;
    chests.chestButtons[6]->GemsCount = 250;
    // Brings the other gem chests down to 10, so no drawn amount can compete with the two; chests
    // with a skin stay as drawn.
    for (const auto& c : chests.chestButtons)
        if (c.Get() != chests.chestButtons[2].Get() && c.Get() != chests.chestButtons[6].Get() && !c->HasSkin)
            c->GemsCount = 10;
    // Holds indices in the order they were first seen activated. Two chests opening within one
    // poll would be listed by index.
    std::vector<int> opened;
    ASSERT_TRUE(RunUntil(
        [&] {
            for (size_t i = 0; i < chests.chestButtons.size(); ++i)
                if (chests.chestButtons[i]->Activated &&
                    std::find(opened.begin(), opened.end(), static_cast<int>(i)) == opened.end())
                    opened.push_back(static_cast<int>(i));
            return visit.Done();
        },
        20));
    // Has to stop the test on a wrong size, as the next lines index the list. Which chest comes
    // third is left open.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], 6);
    EXPECT_EQ(opened[1], 2);
    EXPECT_EQ(chests.KeysLeft, 0) << "three keys, three chests";
}

}  // namespace
