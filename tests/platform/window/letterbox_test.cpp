#include "platform/window/internal/letterbox.h"

#include <gtest/gtest.h>

#include "platform/window/internal/focus_pause.h"

namespace {

TEST(Letterbox, LargestCentredPortraitAreaAtAnySize) {
    const struct {
        int w, h;
        PixelRect box;
    } cases[] = {
        {900, 1600, {0, 0, 900, 1600}},     // exact
        {1920, 1080, {656, 0, 607, 1080}},  // landscape: bars left and right
        {900, 2000, {0, 200, 900, 1600}},   // taller: bars above and below
        {1, 1, {0, 0, 1, 1}},               // never empty
        {0, -5, {0, 0, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(Letterbox(c.w, c.h), c.box);
    }
}

TEST(Letterbox, DefaultWindowIsNinetyPercentOfTheDisplaysHeight) {
    EXPECT_EQ(DefaultWindowSize(1920, 1080), Vec2(547, 972));
    // A narrow display bounds the width instead.
    const Vec2 narrow = DefaultWindowSize(400, 1080);
    EXPECT_EQ(narrow.x, 360);
    EXPECT_EQ(narrow.y, 640);
}

TEST(Letterbox, WindowPointsLandInTheGamesPixels) {
    // A 200x100 window of 400x200 pixels (high density); the game area is 112x200 pixels at
    // x 144, shown as 90x160 game pixels.
    const Vec2 window{200, 100}, drawable{400, 200}, game{90, 160};
    const PixelRect box = Letterbox(400, 200);
    ASSERT_EQ(box, (PixelRect{144, 0, 112, 200}));
    const Vec2 centre = WindowToGame({100, 50}, window, drawable, box, game);
    EXPECT_NEAR(centre.x, 45, 1e-3f);
    EXPECT_NEAR(centre.y, 80, 1e-3f);
    const Vec2 corner = WindowToGame({72, 0}, window, drawable, box, game);
    EXPECT_NEAR(corner.x, 0, 1e-3f);
    EXPECT_NEAR(corner.y, 0, 1e-3f);
    EXPECT_LT(WindowToGame({10, 50}, window, drawable, box, game).x, 0);  // on the bar
}

TEST(FocusPause, PausesOnceWhileAwayAndResumesWhenBackAndShown) {
    std::vector<bool> changes;
    FocusPause pause([&](bool paused) { changes.push_back(paused); });
    pause.SetFocused(false);
    pause.SetMinimized(true);  // still away: no second pause
    pause.SetFocused(true);    // focused but minimised: still paused
    EXPECT_TRUE(pause.Paused());
    pause.SetMinimized(false);
    EXPECT_FALSE(pause.Paused());
    pause.SetFocused(true);
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

}  // namespace
