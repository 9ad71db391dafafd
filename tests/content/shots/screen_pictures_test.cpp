// The rewards and dialogs as the player sees them, drawn offscreen: the shop's free gems and a
// chest's gems in the air between the offer and the balance, the claim button's shine, the HUD's
// balloon count, the results' bar and gift, the failed and settings panels. Pictures are judged by colour
// statistics, never against a stored picture; each is kept under <build>/screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "content/screens/screens_fixture.h"
#include "drawn_screens_fixture.h"
#include "content/ui_style.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/settings_dialog.h"
#include "game/screens/shop_dialog.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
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
    /// Pixels of a screen rect (window pixels, origin top left) that pass test.
    template <class F>
    int Count(const UiRect& r, F&& test) const {
        int n = 0;
        for (int y = std::max(0, static_cast<int>(r.min.y)); y < std::min(H, static_cast<int>(r.Max().y));
             ++y)
            for (int x = std::max(0, static_cast<int>(r.min.x)); x < std::min(W, static_cast<int>(r.Max().x));
                 ++x)
                n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    /// Share of a screen rect within a step of colour: an opaque panel's face shows nothing else.
    float PanelShare(const UiRect& r, Rgba colour) const {
        const int want[] = {static_cast<int>(colour.r * 255 + 0.5f), static_cast<int>(colour.g * 255 + 0.5f),
                            static_cast<int>(colour.b * 255 + 0.5f)};
        const int n = Count(r, [&](const uint8_t* p) {
            return std::abs(p[0] - want[0]) <= 1 && std::abs(p[1] - want[1]) <= 1 &&
                   std::abs(p[2] - want[2]) <= 1;
        });
        return static_cast<float>(n) / std::max(1.0f, r.size.x * r.size.y);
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

class RewardPictures : public DrawnScreensTest<W, H> {
  protected:

    Picture Take(const std::string& name) {
        return {DrawGameFrame(*engine, *renderer, "rewards_" + name + ".png").pixels};
    }
    void TapOn(SceneObject& obj) {
        RunSeconds(0.25);
        const Vec2 c = static_cast<RectTransform&>(obj.GetTransform()).ScreenRect().Center();
        script->Press(c.x, c.y).WaitFrames(1).Release();
        engine->RunFrames(3);
    }

    static UiRect ScreenOf(SceneObject& o) {
        return static_cast<RectTransform&>(o.GetTransform()).ScreenRect();
    }

};

constexpr auto kWhite = [](const uint8_t* p) { return p[0] > 225 && p[1] > 225 && p[2] > 225; };
constexpr auto kDark = [](const uint8_t* p) { return p[0] < 60 && p[1] < 60 && p[2] < 90; };
constexpr auto kWarm = [](const uint8_t* p) { return p[0] > 200 && p[1] > 140 && p[2] < 150; };

// The results dialog: the multiplier bar is coloured zones with the needle across them, the claim
// button shows the gem beside its amount, and a full gift bar keeps its number readable (white
// letters in a dark rim) with a warm celebration round it, not a white wash over it.
TEST_F(RewardPictures, TheResultsShowTheirZonesTheClaimsGemAndAFullGiftCelebrates) {
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);  // this win completes a gift
    RunSeconds(1.5);
    const Picture phase1 = Take("results_1_claim");
    const UiRect bar = ScreenOf(*Find(d.Object(), "Multipliers"));
    const auto red = [](const uint8_t* p) { return p[0] > 200 && p[1] < 110 && p[2] < 110; };
    const auto green = [](const uint8_t* p) { return p[1] > 180 && p[0] < 120 && p[2] < 130; };
    EXPECT_GT(phase1.Count(bar, red), 100) << "the x2 zones";
    EXPECT_GT(phase1.Count(bar, green), 200) << "the x5 zone";
    EXPECT_GT(phase1.Count(ScreenOf(*Find(d.Object(), "Arrow")), kWhite), 20) << "the needle";
    const UiRect claim = ScreenOf(*d.buttonPhase1->gobToScale);
    const auto gemBlue = [](const uint8_t* p) { return p[0] < 40 && p[1] > 110 && p[2] > 200; };
    EXPECT_GT(phase1.Count(claim, gemBlue), 30) << "the gem on the claim button";

    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    // While the bar fills, its number reads over the fill and the dark track alike.
    ASSERT_TRUE(RunUntil(
        [&] {
            return d.giftProgressWrapper->GetTransform().LocalScale().x > 0.99f &&
                   d.newSkinProgressValueText->Object().LiveInTree();
        },
        5));
    const Picture filling = Take("results_2_gift_filling");
    const UiRect track = ScreenOf(d.newSkinProgressSlider->Object());
    const UiRect middle{{track.Center().x - 40, track.min.y}, {80, track.size.y}};
    EXPECT_GT(filling.Count(middle, kWhite), 40) << "the letters of the percentage";
    EXPECT_GT(filling.Count(middle, kDark), 40) << "their rim";
    ASSERT_TRUE(RunUntil([&] { return d.giftSmokes->LiveInTree(); }, 5)) << "the bar fills up";
    RunSeconds(0.5);
    const Picture full = Take("results_3_gift_full");
    const UiRect around = ScreenOf(*d.giftProgressWrapper);
    EXPECT_GT(full.Count(around, kWarm) - full.Count(track, kWarm), 800) << "the celebration";
}

// The failed and the settings dialogs: their panels' faces are opaque, and an off switch is a
// dark tile where an on one is blue.
TEST_F(RewardPictures, TheFailedAndSettingsPanelsAreOpaqueAndAnOffSwitchLooksOff) {
    Tap(Hud(), "DragToMove");
    RunSeconds(0.5);
    GMgr::Instance->OnFail(1);
    ASSERT_TRUE(RunUntil([&] { return Shown<LevelFailedDialog>() != nullptr; }));
    RunSeconds(1.5);
    LevelFailedDialog& failed = *Shown<LevelFailedDialog>();
    const Picture lost = Take("failed");
    const UiRect face = ScreenOf(*Find(failed.Object(), "Face"));
    // Between the skull and the button, and beside them: the face alone.
    const UiRect side{{face.min.x + 10, face.min.y + face.size.y * 0.3f},
                      {face.size.x * 0.12f, face.size.y * 0.4f}};
    EXPECT_GT(lost.PanelShare(side, UiStyle::PANEL), 0.95f) << "nothing of the course through the panel";
    failed.ContinueClicked();
    Loaded();

    SettingsDialog* settings = DialogMgr::Instance->Create<SettingsDialog>();
    ASSERT_NE(settings, nullptr);
    settings->Initialize();
    settings->RequestShow();
    RunSeconds(1);
    settings->SetSound(false);
    RunSeconds(0.2);
    const Picture set = Take("settings");
    const UiRect settingsFace = ScreenOf(*Find(settings->Object(), "Face"));
    const UiRect edge{{settingsFace.min.x + 6, settingsFace.min.y + settingsFace.size.y * 0.45f},
                      {8, settingsFace.size.y * 0.1f}};
    EXPECT_GT(set.PanelShare(edge, UiStyle::PANEL), 0.95f);
    const auto blue = [](const uint8_t* p) { return p[2] > 200 && p[0] < 90; };
    const UiRect off = ScreenOf(settings->soundSwitch->Object());
    const UiRect on = ScreenOf(settings->vibrationSwitch->Object());
    EXPECT_LT(set.Count(off, blue), set.Count(on, blue) / 10) << "the off switch is not blue";
    EXPECT_GT(set.Count(on, blue), 200);
    settings->SetSound(true);
}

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
