// The shop's preview character as the player sees it: drawn offscreen through the dialog's
// window by the preview platform's own camera, wearing the selected helmet, and gone with the
// shop. Pictures are judged by colour statistics in the window's region, never against a stored
// picture (software rasterisers differ).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "content/screens/screens_fixture.h"
#include "drawn_screens_fixture.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/shop_dialog.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/camera_window.h"
#include "support/game_picture.h"
#include "support/gl_context.h"

namespace {

constexpr int W = 270, H = 480;

struct Box {
    int x0, y0, x1, y1;  // pixels, rows from the top, inclusive
};

struct Shot {
    std::vector<uint8_t> pixels;  // RGBA, rows from the top
    RenderStats stats;

    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * W + x) * 4]; }
    static int Apart(const uint8_t* a, const uint8_t* b) {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }
    /// Share of the box's pixels further than tolerance from colour.
    float ShareUnlike(const Box& b, const uint8_t* colour, int tolerance = 30) const {
        int n = 0, unlike = 0;
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x, ++n)
                if (Apart(At(x, y), colour) > tolerance) ++unlike;
        return n > 0 ? static_cast<float>(unlike) / n : 0;
    }
    /// The pixels of the box that differ from other's, and the box round them.
    int Changed(const Shot& other, const Box& b, Box& where) const {
        int n = 0;
        where = {b.x1, b.y1, b.x0, b.y0};
        for (int y = b.y0; y <= b.y1; ++y)
            for (int x = b.x0; x <= b.x1; ++x)
                if (Apart(At(x, y), other.At(x, y)) > 60) {
                    ++n;
                    where = {std::min(where.x0, x), std::min(where.y0, y), std::max(where.x1, x),
                             std::max(where.y1, y)};
                }
        return n;
    }
};

class ShopPreview : public DrawnScreensTest<W, H> {
  protected:

    /// One frame drawn as the game draws it; kept as <build>/screenshots/shop_<name>.png.
    Shot Take(const std::string& name) {
        GamePicture drawn = DrawGameFrame(*engine, *renderer, "shop_" + name + ".png");
        return {std::move(drawn.pixels), drawn.stats};
    }
    /// The element's rect in picture pixels (rows from the top, as screen rects are), pulled in
    /// by inset pixels.
    static Box PixelsOf(SceneObject& o, int inset = 0) {
        const UiRect r = dynamic_cast<RectTransform&>(o.GetTransform()).ScreenRect();
        return {static_cast<int>(std::ceil(r.min.x)) + inset, static_cast<int>(std::ceil(r.min.y)) + inset,
                static_cast<int>(std::floor(r.Max().x)) - 1 - inset,
                static_cast<int>(std::floor(r.Max().y)) - 1 - inset};
    }

};

TEST_F(ShopPreview, TheWindowShowsTheFigureInTheSelectedHelmetAndGoesWithTheShop) {
    Skin& helmets = Storage::FindSkinByType(SkinType::PLAYER_HELMET);
    for (int id : {0, 4}) helmets.Unlocked.SetValue(id, true);
    helmets.SetSelected(0);

    const Shot closed = Take("0_closed");
    EXPECT_EQ(closed.stats.views, 0) << "no preview before the shop opens";

    Tap(Hud(), "ShopButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<ShopDialog>() != nullptr; }));
    ShopDialog& shop = *Shown<ShopDialog>();
    RunSeconds(1.5);  // faded in, the pager settled
    // The dance holds still while the helmets are compared.
    Time::SetTimeScale(0);
    SceneObject& window = *Find(shop.Object(), "PreviewWindow");
    const Box inside = PixelsOf(window, 1);
    ASSERT_GT(inside.x1 - inside.x0, 40);
    ASSERT_GT(inside.y1 - inside.y0, 25);

    const Shot open = Take("1_open");
    EXPECT_EQ(open.stats.views, 1);
    EXPECT_GT(open.stats.viewDrawCalls, 0);
    EXPECT_LE(open.stats.viewDrawCalls, 12) << "the stage and the figure, nothing of the course";
    // Around the window's figure the dialog's backdrop shows: the view has no background of its
    // own. A pixel of the backdrop just left of the window is the reference.
    const uint8_t* backdrop = open.At(std::max(inside.x0 - 6, 0), (inside.y0 + inside.y1) / 2);
    const Box topCorner{inside.x0, inside.y0, inside.x0 + 6, inside.y0 + 4};
    EXPECT_LT(open.ShareUnlike(topCorner, backdrop), 0.05f) << "the window's corner is the backdrop";
    // The stage and the figure: a good part of the window is unlike the backdrop.
    EXPECT_GT(open.ShareUnlike(inside, backdrop), 0.12f);

    // Another helmet, chosen on its button: the figure wears it in the next picture.
    ShopSkinButton* four = nullptr;
    for (const Ref<ShopPage>& page : shop.shopPages)
        for (const auto& b : page->buttons)
            if (b->ButtonSkinIndex == 4) four = b.Get();
    ASSERT_NE(four, nullptr);
    Tap(four->Object(), four->Object().Name(), false);
    ASSERT_EQ(helmets.Selected(), 4);
    const Shot chosen = Take("2_helmet_4");
    Box where{};
    const int changed = chosen.Changed(open, inside, where);
    EXPECT_GT(changed, 40) << "the helmet changed";
    // Only the head changed: the changed pixels lie in the upper half of the window's figure.
    EXPECT_LT(where.y1, (inside.y0 + inside.y1) / 2 + 4)
        << "changes from row " << where.y0 << " to " << where.y1;

    Time::SetTimeScale(1);
    Tap(shop.Object(), "Close");
    ASSERT_TRUE(RunUntil([&] { return !DialogMgr::Instance->AreThereActiveDialogs(); }));
    const Shot after = Take("3_closed_again");
    EXPECT_EQ(after.stats.views, 0) << "a closed shop draws no preview";
    EXPECT_EQ(after.stats.viewDrawCalls, 0);
}

// The results dialog's gift view: the preview character dances in the offered helmet beside its
// picture; before the gift view the dialog shows no preview.
TEST_F(ShopPreview, TheGiftViewShowsTheFigureInTheOfferedHelmet) {
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);  // this win completes a gift
    ASSERT_TRUE(d.UnlockedSkinResult);
    RunSeconds(1);
    EXPECT_EQ(Take("4_results").stats.views, 0) << "no window before the gift view";
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    Tap(d.Object(), "ContinueButton");
    RunSeconds(1);  // the gift view has grown in
    const Shot gift = Take("5_gift");
    EXPECT_EQ(gift.stats.views, 1);
    const Box inside = PixelsOf(*Find(d.Object(), "PreviewWindow"), 1);
    const uint8_t* panel = gift.At(inside.x1 + 3, inside.y0 + 2);  // the panel beside it
    EXPECT_GT(gift.ShareUnlike(inside, panel), 0.05f) << "the figure in the window";
    EXPECT_LT(gift.ShareUnlike({inside.x0, inside.y0, inside.x0 + 4, inside.y0 + 3}, panel), 0.05f)
        << "the panel round it";
}

}  // namespace
