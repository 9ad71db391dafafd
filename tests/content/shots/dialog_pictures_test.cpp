// Every dialog as the player sees it, drawn offscreen and judged by colour statistics: its panel
// (or the backdrop of a dialog that fills the screen) is opaque, so nothing behind reads through;
// every text it writes is drawn inside the screen in its own colour; and the HUD's band at the top
// stays uncovered (a dialog that fills the screen shows its own balance there). Pictures are kept under
// <build>/screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "content/screens/screens_fixture.h"
#include "content/ui_style.h"
#include "drawn_screens_fixture.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/level_failed_dialog.h"
#include "game/screens/settings_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/services/game_settings.h"
#include "game/ui/overlays.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"
#include "support/game_picture.h"

namespace {

constexpr int W = 360, H = 640;
// The HUD's row on the 1080 x 1920 reference: its counters sit in the top 170 units.
constexpr int HUD_BAND = H * 170 / 1920;

struct Shot {
    std::vector<uint8_t> pixels;  // RGBA, rows from the top

    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * W + x) * 4]; }
    template <class F>
    int Count(int x0, int y0, int x1, int y1, F&& test) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(H, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(W, x1); ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
    static auto Near(Rgba c, int tolerance) {
        return
            [want = std::array<int, 3>{static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                                       static_cast<int>(c.b * 255 + 0.5f)},
             tolerance](const uint8_t* p) {
                return std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
                       std::abs(p[2] - want[2]) <= tolerance;
            };
    }
};

enum class Reach { ResultsClaim, ResultsGiftBar, Gift, Failed, Chests, Shop, Settings };

struct DialogCase {
    const char* name;
    Reach reach;
    /// The element whose face is the panel ("Face" of a framed panel, "Backdrop" of a dialog
    /// that fills the screen), its colour, and a strip of it holding nothing else, as fractions of
    /// its rect (x, y from the top left, width, height).
    const char* face;
    Rgba colour;
    float strip[4];
    bool fillsTheScreen;
};

void PrintTo(const DialogCase& c, std::ostream* out) {
    *out << c.name;
}

const DialogCase CASES[] = {
    {"results_claim", Reach::ResultsClaim, "Face", UiStyle::PANEL, {0.04f, 0.78f, 0.1f, 0.14f}, false},
    {"results_gift_bar", Reach::ResultsGiftBar, "Face", UiStyle::PANEL, {0.04f, 0.8f, 0.92f, 0.12f}, false},
    {"gift", Reach::Gift, "Face", UiStyle::PANEL, {0.02f, 0.9f, 0.3f, 0.06f}, false},
    {"failed", Reach::Failed, "Face", UiStyle::PANEL, {0.03f, 0.3f, 0.1f, 0.4f}, false},
    {"chests", Reach::Chests, "Backdrop", UiStyle::BACKDROP, {0.0f, 0.9f, 1.0f, 0.08f}, true},
    {"shop", Reach::Shop, "Backdrop", UiStyle::BACKDROP, {0.0f, 0.45f, 0.025f, 0.3f}, true},
    {"settings", Reach::Settings, "Face", UiStyle::PANEL, {0.02f, 0.45f, 0.025f, 0.1f}, false},
};

class DialogPictures : public DrawnScreensTest<W, H>, public ::testing::WithParamInterface<DialogCase> {
  protected:
    BaseDialog* Open(Reach reach) {
        switch (reach) {
            case Reach::ResultsClaim:
            case Reach::ResultsGiftBar:
            case Reach::Gift: {
                LevelCompletedDialog_Full& d = WinTheLevelAfter(4);  // this win completes a gift
                RunSeconds(1.5);
                if (reach == Reach::ResultsClaim) return &d;
                ClaimAt(d, [](float x) { return x > 300; });
                EXPECT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
                RunSeconds(reach == Reach::Gift ? 2.5 : 0.8);
                if (reach == Reach::Gift) {
                    Tap(d.Object(), "ContinueButton");
                    RunSeconds(1);
                }
                return &d;
            }
            case Reach::Failed:
                Tap(Hud(), "DragToMove");
                RunSeconds(0.5);
                GMgr::Instance->OnFail(1);
                EXPECT_TRUE(RunUntil([&] { return Shown<LevelFailedDialog>() != nullptr; }));
                break;
            case Reach::Chests:
                if (auto* chests = DialogMgr::Instance->Create<ChestsDialog>()) {
                    chests->Initialize();
                    chests->RequestShow();
                }
                break;
            case Reach::Shop:
                Tap(Hud(), "ShopButton");
                break;
            case Reach::Settings:
                GameSettings::Instance->OpenSettingsDialog();
                break;
        }
        RunSeconds(1.5);
        return DialogMgr::Instance->currentDialog();
    }

    static UiRect ScreenOf(const SceneObject& o) {
        return static_cast<const RectTransform&>(o.GetTransform()).ScreenRect();
    }
};

TEST_P(DialogPictures, PanelOpaqueTextsInsideTheHudBandUncovered) {
    const DialogCase& c = GetParam();
    BaseDialog* dialog = Open(c.reach);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->IsActive());
    const Shot shot{DrawGameFrame(*engine, *renderer, std::string("dialog_") + c.name + ".png").pixels};

    // The panel: a strip of its face shows its colour alone.
    SceneObject* face = Find(dialog->Object(), c.face);
    ASSERT_NE(face, nullptr) << c.face;
    const UiRect f = ScreenOf(*face);
    const int x0 = static_cast<int>(f.min.x + f.size.x * c.strip[0]) + 2,
              y0 = static_cast<int>(f.min.y + f.size.y * c.strip[1]),
              x1 = static_cast<int>(f.min.x + f.size.x * (c.strip[0] + c.strip[2])) - 2,
              y1 = static_cast<int>(f.min.y + f.size.y * (c.strip[1] + c.strip[3]));
    const int strip = std::max(1, (std::min(W, x1) - std::max(0, x0)) * (std::min(H, y1) - std::max(0, y0)));
    EXPECT_GT(strip, 40) << "a strip to judge";
    EXPECT_GT(static_cast<float>(shot.Count(x0, y0, x1, y1, Shot::Near(c.colour, 1))) / strip, 0.97f)
        << "nothing reads through the panel";

    // Every text of the dialog that shows: its letters inside the screen, and pixels of its own
    // colour where they are (not lost under something else, nor drawn in the panel's colour).
    int texts = 0;
    dialog->Object().GetScene().Each<Text>([&](Text& text) {
        if (!text.Object().LiveInTree() ||
            !text.Object().GetTransform().IsChildOf(dialog->Object().GetTransform()))
            return;
        if (text.GetText().empty() || text.DrawnAlpha() < 0.95f) return;
        const RectTransform* rect = text.Rect();
        if (rect == nullptr || rect->RootCanvas() == nullptr) return;
        const UiRect canvas = rect->RootCanvas()->Rect()->CanvasRect();
        Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
        bool first = true;
        for (const GlyphQuad& g : text.Layout().glyphs) {
            EXPECT_TRUE(g.rect.min.x >= canvas.min.x - 0.5f && g.rect.Max().x <= canvas.Max().x + 0.5f &&
                        g.rect.min.y >= canvas.min.y - 0.5f && g.rect.Max().y <= canvas.Max().y + 0.5f)
                << "\"" << text.GetText() << "\" leaves the screen";
            lo = {std::min(lo.x, g.rect.min.x), std::min(lo.y, g.rect.min.y)};
            hi = {std::max(hi.x, g.rect.Max().x), std::max(hi.y, g.rect.Max().y)};
            first = false;
        }
        if (first) return;
        // The letters' box in picture pixels (canvas rects run from the bottom left).
        const float sx = W / canvas.size.x, sy = H / canvas.size.y;
        const int bx0 = static_cast<int>((lo.x - canvas.min.x) * sx),
                  bx1 = static_cast<int>((hi.x - canvas.min.x) * sx) + 1,
                  by0 = static_cast<int>((canvas.Max().y - hi.y) * sy),
                  by1 = static_cast<int>((canvas.Max().y - lo.y) * sy) + 1;
        if (bx1 - bx0 < 3 || by1 - by0 < 3) return;  // shrunk away (a counter that pops in later)
        ++texts;
        EXPECT_GT(shot.Count(bx0, by0, bx1, by1, Shot::Near(text.Color(), 40)), 3)
            << "\"" << text.GetText() << "\" (" << text.Object().Name() << ") is drawn ";
    });
    EXPECT_GE(texts, 2) << "the dialog writes something";

    // The HUD's band: no framed panel reaches over it; a dialog that fills the screen shows its
    // own gem balance there (its gem's blue and its white digits).
    const auto gemBlue = [](const uint8_t* p) { return p[0] < 40 && p[1] > 110 && p[2] > 200; };
    const auto white = [](const uint8_t* p) { return p[0] > 215 && p[1] > 215 && p[2] > 215; };
    if (c.fillsTheScreen) {
        EXPECT_GT(shot.Count(0, 0, W, HUD_BAND, gemBlue), 20) << "the balance's gem";
        EXPECT_GT(shot.Count(0, 0, W, HUD_BAND, white), 10) << "the balance's digits";
    } else {
        EXPECT_GT(f.min.y, HUD_BAND) << "the panel starts below the HUD's band";
        EXPECT_LT(shot.Count(0, 0, W, HUD_BAND, Shot::Near(UiStyle::PANEL, 2)) +
                      shot.Count(0, 0, W, HUD_BAND, Shot::Near(UiStyle::PANEL_RIM, 2)),
                  W * HUD_BAND / 50);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDialog, DialogPictures, ::testing::ValuesIn(CASES),
                         [](const ::testing::TestParamInfo<DialogCase>& info) {
                             return std::string(info.param.name);
                         });

// Strong colours that are neither the warm light and rays behind a full bar nor the panel.
int Confetti(const Shot& shot, int y0, int y1) {
    return shot.Count(0, y0, W, y1, [](const uint8_t* p) {
        const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
        const bool warm = p[0] > 180 && p[1] > 110 && p[2] < 150;
        return (hi - lo > 110 && !warm) || lo > 235;
    });
}

// The gift bar reaching 100 % bursts: confetti flies out over the panel above the bar (where
// nothing else moves), then settles, leaving the bar's own celebration.
TEST_F(DialogPictures, AFullGiftBarBurstsIntoConfettiThatSettles) {
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);  // this win completes a gift
    RunSeconds(1.5);
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(0.3);
    const UiRect progress = ScreenOf(*d.giftProgressWrapper);
    const UiRect face = ScreenOf(*Find(d.Object(), "Face"));
    // From under the title to the top of the bar's caption.
    const int y0 = static_cast<int>(face.min.y + face.size.y * 0.12f), y1 = static_cast<int>(progress.min.y);
    ASSERT_GT(y1 - y0, 20);
    const Shot filling{DrawGameFrame(*engine, *renderer, "gift_0_filling.png").pixels};
    ASSERT_TRUE(RunUntil([&] { return d.giftSmokes->LiveInTree(); }, 5)) << "the bar fills up";
    RunSeconds(0.35);
    const Shot burst{DrawGameFrame(*engine, *renderer, "gift_1_burst.png").pixels};
    RunSeconds(2.5);
    const Shot settled{DrawGameFrame(*engine, *renderer, "gift_2_settled.png").pixels};
    EXPECT_GT(Confetti(burst, y0, y1), Confetti(filling, y0, y1) + 60) << "confetti in the air";
    EXPECT_LT(Confetti(settled, y0, y1), Confetti(filling, y0, y1) + 20) << "and down again";
}

// A level's load covers the screen with the start-up's sky and title, not a flat colour.
TEST_F(DialogPictures, TheLoadCoverShowsTheSkyAndTheTitle) {
    ScreenLoadTransition::Instance->ShowImmediately();
    engine->RunFrames(2);
    const Shot cover{DrawGameFrame(*engine, *renderer, "load_cover.png").pixels};
    // The gradient: the top deeper blue than the bottom.
    const uint8_t *top = cover.At(4, 4), *bottom = cover.At(4, H - 5);
    EXPECT_LT(top[0] + top[1], bottom[0] + bottom[1] - 40) << "a gradient";
    // The title's white letters in its band, a quarter to a half way down the screen.
    const int letters = cover.Count(0, H / 4, W, H / 2,
                                    [](const uint8_t* p) { return p[0] > 235 && p[1] > 235 && p[2] > 235; });
    EXPECT_GT(letters, 400) << "the title";
    ScreenLoadTransition::Instance->Hide();
}

}  // namespace
