// The rewards as the player sees them, drawn offscreen: the shop's free gems and a chest's gems
// in the air between the offer and the balance, the claim button's shine, and the HUD's balloon
// count. Pictures are judged by colour statistics, never against a stored picture; each is kept
// under <build>/screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/screens/screens_fixture.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/shop_dialog.h"
#include "platform/render/gl/gl_renderer.h"
#include "support/game_picture.h"
#include "support/gl_context.h"

namespace {

constexpr int W = 360, H = 640;

struct Picture {
    std::vector<uint8_t> pixels;  // RGBA, rows from the top

    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * W + x) * 4]; }
    /// Pixels of the gems' blues (the gem icon's faces), in rows y0..y1.
    int GemPixels(int y0 = 0, int y1 = H - 1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = At(x, y);
                n += (p[0] < 40 && p[1] > 110 && p[2] > 200) ? 1 : 0;
            }
        return n;
    }
    /// Pixels of the balloon icon's red.
    int BalloonRed(int y0, int y1) const {
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = 0; x < W; ++x) {
                const uint8_t* p = At(x, y);
                n += (p[0] > 200 && p[1] < 110 && p[2] < 130) ? 1 : 0;
            }
        return n;
    }
    /// Pixels that differ clearly from other's.
    int Changed(const Picture& other) const {
        int n = 0;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
            const int d = std::abs(pixels[i] - other.pixels[i]) +
                          std::abs(pixels[i + 1] - other.pixels[i + 1]) +
                          std::abs(pixels[i + 2] - other.pixels[i + 2]);
            n += d > 60 ? 1 : 0;
        }
        return n;
    }
};

class RewardPictures : public ScreensTest {
  protected:
    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        std::string error;
        renderer = GlRenderer::Create(W, H, error);
        ASSERT_TRUE(renderer) << error;
        Screen::SetSize(W, H);
        engine->RunFrames(2);
    }
    void TearDown() override { renderer.reset(); }

    Picture Take(const std::string& name) {
        return {DrawGameFrame(*engine, *renderer, "rewards_" + name + ".png").pixels};
    }
    void TapOn(SceneObject& obj) {
        RunSeconds(0.25);
        const Vec2 c = static_cast<RectTransform&>(obj.GetTransform()).ScreenRect().Center();
        script->Press(c.x, c.y).WaitFrames(1).Release();
        engine->RunFrames(3);
    }

    std::unique_ptr<GlRenderer> renderer;
};

TEST_F(RewardPictures, TheFreeGemsAreSeenFlyingToTheBalance) {
    Tap(Hud(), "ShopButton");
    ASSERT_TRUE(RunUntil([&] { return Shown<ShopDialog>() != nullptr; }));
    ShopDialog& shop = *Shown<ShopDialog>();
    RunSeconds(1.5);
    const Picture before = Take("shop_0_offer");
    TapOn(*shop.extraGemsButton);
    RunSeconds(0.75);
    const Picture burst = Take("shop_1_burst");
    RunSeconds(0.55);
    const Picture flying = Take("shop_2_flying");
    RunSeconds(1.5);
    const Picture landed = Take("shop_3_landed");
    // The offer's own gem went with it; forty gems are in the air instead.
    EXPECT_GT(burst.GemPixels(), before.GemPixels() + 1000);
    EXPECT_GT(flying.GemPixels(), before.GemPixels() + 500);
    EXPECT_GT(flying.Changed(burst), 800) << "they move between the two pictures";
    EXPECT_LT(landed.GemPixels(), before.GemPixels()) << "all landed; the offer is gone";
}

TEST_F(RewardPictures, AChestsGemsAreSeenFlyingOverTheOtherChests) {
    auto* chests = DialogMgr::Instance->Create<ChestsDialog>();
    ASSERT_NE(chests, nullptr);
    chests->Initialize();
    chests->RequestShow();
    RunSeconds(1.5);
    // The chest in the middle of the bottom row: its gems cross the chests above it.
    ChestButton& chest = *chests->chestButtons[7];
    chest.HasSkin = false;
    chest.GemsCount = 500;
    const Picture before = Take("chests_0_closed");
    TapOn(chest.Object());
    RunSeconds(1.2);
    const Picture burst = Take("chests_1_burst");
    RunSeconds(1.5);
    const Picture flying = Take("chests_2_flying");
    RunSeconds(3);
    const Picture landed = Take("chests_3_landed");
    EXPECT_GT(burst.GemPixels(), before.GemPixels() + 2500) << "a hundred and thirteen gems";
    EXPECT_GT(flying.GemPixels(), before.GemPixels() + 500);
    EXPECT_GT(flying.Changed(burst), 800);
    // The opened chest shows its amount and its gem; nothing else stays in the air.
    EXPECT_LT(landed.GemPixels(), before.GemPixels() + 400);
}

TEST_F(RewardPictures, AShineCrossesTheClaimButtonInsideIt) {
    Tap(Hud(), "DragToMove");
    Win(40);
    LevelCompletedDialog_Full& d = *Shown<LevelCompletedDialog_Full>();
    RunSeconds(1.5);
    auto& shine = static_cast<RectTransform&>(Find(d.Object(), "Shine")->GetTransform());
    const auto& look = static_cast<RectTransform&>(d.buttonPhase1->gobToScale->GetTransform());
    const auto shineAt = [&](float from, float to) {
        return RunUntil([&] {
            const float x = shine.AnchoredPosition().x;
            return x > from && x < to;
        });
    };
    ASSERT_TRUE(shineAt(-2000, -700));  // out of sight, left of the button
    const Picture away = Take("claim_0_plain");
    ASSERT_TRUE(shineAt(-60, 60));
    const Picture over = Take("claim_1_shine");
    // Lighter pixels over the button's middle, none above or below it.
    const UiRect r = look.ScreenRect();
    const auto lighter = [&](int y0, int y1) {
        int n = 0;
        for (int y = std::max(0, y0); y <= std::min(H - 1, y1); ++y)
            for (int x = static_cast<int>(r.min.x); x < static_cast<int>(r.Max().x); ++x) {
                const uint8_t *a = over.At(x, y), *b = away.At(x, y);
                n += (a[0] + a[1] + a[2]) > (b[0] + b[1] + b[2]) + 60 ? 1 : 0;
            }
        return n;
    };
    const int top = static_cast<int>(r.min.y), bottom = static_cast<int>(r.Max().y);
    EXPECT_GT(lighter(top + 2, bottom - 2), 100) << "the shine on the button";
    EXPECT_EQ(lighter(top - 12, top - 3) + lighter(bottom + 3, bottom + 12), 0) << "kept inside it";
}

TEST_F(RewardPictures, TheBalloonCountShowsLargeInTheHud) {
    Tap(Hud(), "DragToMove");
    RunSeconds(0.5);
    const Picture hud = Take("hud_balloons");
    // The balloon icon in the top row, beside the number.
    EXPECT_GT(hud.BalloonRed(0, H * 170 / 1920), 150);
}

}  // namespace
