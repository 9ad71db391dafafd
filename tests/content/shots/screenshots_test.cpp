// Three pictures of the shipped game as a player sees them, drawn offscreen: the first level
// before it starts, a moment of flight with balloons and a gate in view, and the level completed
// dialog. Each is checked by colour statistics in regions (software rasterisers differ, so no
// picture to compare against) and kept as a PNG in <build>/screenshots for CI to keep.
//
// The game runs headless and autoplay plays it through the real interface; the drawing is made
// only for the frames that are pictured, which keeps the run short.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "content/ui_style.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/interface_flow.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/level_effects.h"
#include "game/screens/level_completed_dialog.h"
#include "game/ui/dialog_mgr.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "shot_game.h"
#include "support/game_picture.h"
#include "support/gl_context.h"

namespace {

constexpr int W = ShotGame::W, H = ShotGame::H;

struct Rgb {
    float r = 0, g = 0, b = 0;
};

struct Picture {
    std::vector<uint8_t> pixels;  // RGBA, rows from the top
    int drawCalls = 0;

    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * W + x) * 4]; }
    /// Mean colour of x0..x1, y0..y1 (rows from the top), 0..1.
    Rgb Mean(int x0, int y0, int x1, int y1) const {
        Rgb m;
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                m.r += At(x, y)[0] / 255.0f;
                m.g += At(x, y)[1] / 255.0f;
                m.b += At(x, y)[2] / 255.0f;
                ++n;
            }
        return n > 0 ? Rgb{m.r / n, m.g / n, m.b / n} : m;
    }
    /// Distinct colours, 4 bits a channel, in the region.
    int Colours(int x0, int y0, int x1, int y1) const {
        std::vector<bool> seen(4096);
        int n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const uint8_t* p = At(x, y);
                const int key = (p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4);
                if (!seen[key]) ++n, seen[key] = true;
            }
        return n;
    }
    /// Share of the region's pixels that are sky: blue well above red.
    float SkyShare(int x0, int y0, int x1, int y1) const {
        int sky = 0, n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++n)
                if (At(x, y)[2] > At(x, y)[0] + 40) ++sky;
        return n > 0 ? static_cast<float>(sky) / n : 0;
    }
    /// Share of the region's pixels of a strong colour that is not the sky's blue.
    float Saturated(int x0, int y0, int x1, int y1) const {
        int hits = 0, n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++n) {
                const uint8_t* p = At(x, y);
                const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
                if (hi - lo > 120 && !(p[2] > p[0] && p[2] > p[1])) ++hits;
            }
        return n > 0 ? static_cast<float>(hits) / n : 0;
    }
    /// Share of the region's pixels within tolerance (0..255, each channel) of colour.
    float ShareOf(Rgba colour, int tolerance, int x0, int y0, int x1, int y1) const {
        const int want[] = {static_cast<int>(std::lround(colour.r * 255)),
                            static_cast<int>(std::lround(colour.g * 255)),
                            static_cast<int>(std::lround(colour.b * 255))};
        int near = 0, n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++n) {
                const uint8_t* p = At(x, y);
                if (std::abs(p[0] - want[0]) <= tolerance && std::abs(p[1] - want[1]) <= tolerance &&
                    std::abs(p[2] - want[2]) <= tolerance)
                    ++near;
            }
        return n > 0 ? static_cast<float>(near) / n : 0;
    }
    /// Share of the region's pixels that are violet (the sea of clouds below the course): blue
    /// well above green and red above green, which neither the sky nor the ground is.
    float VioletShare(int x0, int y0, int x1, int y1) const {
        int violet = 0, n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++n)
                if (At(x, y)[2] > At(x, y)[1] + 40 && At(x, y)[0] > At(x, y)[1]) ++violet;
        return n > 0 ? static_cast<float>(violet) / n : 0;
    }
    /// Share of the region's pixels that are near white (the interface's texts and panels).
    float WhiteShare(int x0, int y0, int x1, int y1) const {
        int white = 0, n = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x, ++n)
                if (std::min({At(x, y)[0], At(x, y)[1], At(x, y)[2]}) > 215) ++white;
        return n > 0 ? static_cast<float>(white) / n : 0;
    }
};

class Screenshots : public ShotGame {
  protected:
    /// Runs one frame with the game's drawing attached and keeps its picture as name.png.
    Picture Shoot(const std::string& name) {
        GamePicture drawn = DrawGameFrame(*engine, *renderer, name + ".png");
        Picture shot;
        shot.pixels = std::move(drawn.pixels);
        shot.drawCalls = drawn.stats.drawCalls;
        return shot;
    }

    /// What every picture of the game holds: portrait, not blank and not one colour, the sky at
    /// the top corners, and something of the interface drawn in the top band (the HUD's row).
    static void ExpectAPictureOfTheGame(const Picture& p, const std::string& name, bool hud = true) {
        SCOPED_TRACE(name);
        ASSERT_EQ(p.pixels.size(), static_cast<size_t>(W) * H * 4);
        EXPECT_GT(H, W) << "portrait";
        EXPECT_GT(p.Colours(0, 0, W - 1, H - 1), 24) << "a picture of many colours, not a blank one";
        EXPECT_LT(p.drawCalls, 60);
        // The sky: the top corners below the HUD's row, left and right, are mostly blue sky
        // (balloons may cover one side, never both); behind a dialog the sky is dimmed, not gone.
        const float skyLeft = p.SkyShare(0, H / 8, W / 8, H / 4),
                    skyRight = p.SkyShare(W * 7 / 8, H / 8, W - 1, H / 4);
        EXPECT_GT(std::max(skyLeft, skyRight), hud ? 0.5f : 0.1f)
            << "sky left " << skyLeft << ", right " << skyRight;
        if (!hud) return;
        // The HUD's row: the gem counter at the top right, a see-through dark panel with a white
        // number, unlike the sky just below it.
        const Rgb counter = p.Mean(W * 2 / 3, 2, W - 4, H / 12);
        const Rgb below = p.Mean(W * 2 / 3, H / 12 + 8, W - 4, H / 6);
        const float apart =
            std::fabs(counter.r - below.r) + std::fabs(counter.g - below.g) + std::fabs(counter.b - below.b);
        EXPECT_GT(apart, 0.6f) << "the gem counter's panel";
        EXPECT_GT(p.WhiteShare(W * 2 / 3, 0, W - 1, H / 12), 0.004f) << "the gem counter's number";
    }

};

// A gate whose centre lies inside the picture, in front of the camera.
bool AGateInView(Scene& scene) {
    const Camera* eye = Camera::Main();
    if (eye == nullptr) return false;
    for (BalloonMultiplier* gate : scene.FindAll<BalloonMultiplier>()) {
        const Vec3 s = eye->WorldToScreen(gate->GetTransform().Position());
        if (s.z > 0 && s.x > W * 0.1f && s.x < W * 0.9f && s.y > H * 0.15f && s.y < H * 0.85f) return true;
    }
    return false;
}

TEST_F(Screenshots, BeforeTheLevelInFlightAndTheLevelCompletedDialog) {
    Scene& scene = engine->Scenes().Active();
    ASSERT_TRUE(engine->RunUntil(
        [] { return GMgr::Instance && GMgr::Instance->GameRunning && Time::TimeScale() == 1; }, 900));

    engine->RunFrames(60);  // the load overlay fades out
    const Picture before = Shoot("1_before_level");
    ExpectAPictureOfTheGame(before, "before the level");
    // The view before the level: the level's interface is up, the white texts and the start
    // hint over the course in the lower half.
    EXPECT_GT(before.WhiteShare(0, H / 2, W - 1, H - 1), 0.018f) << "the start hint and the shop button";

    ASSERT_NE(runner.Get(), nullptr);
    runner->SetEnabled(true);
    // The runner presses the start area once the level has settled; by then the flight is on.
    const double flying = Time::GameTimePrecise() + 3;
    ASSERT_TRUE(engine->RunUntil(
        [&] {
            const BalloonController* c = BalloonController::Instance.Get();
            return Time::GameTimePrecise() > flying && c != nullptr && c->BalloonCount > 0 &&
                   AGateInView(scene);
        },
        60 * 60));
    const Picture play = Shoot("2_play");
    ExpectAPictureOfTheGame(play, "in flight");
    // Balloons: saturated colours that are not the sky's blue, in the upper half.
    EXPECT_GT(play.Saturated(0, 0, W - 1, H / 2), 0.05f) << "balloons in view";
    // The void below the course is a sea, not more pale sky.
    EXPECT_GT(play.VioletShare(0, H / 2, W - 1, H - 1), 0.03f) << "the sea of clouds below the course";

    ASSERT_TRUE(engine->RunUntil(
        [] {
            return DialogMgr::Instance &&
                   dynamic_cast<LevelCompletedDialog_Full*>(DialogMgr::Instance->currentDialog()) != nullptr;
        },
        60 * 120))
        << (runner->Results().empty() ? std::string("no level finished") : runner->Results()[0].Line());
    engine->RunFrames(20);
    const Picture done = Shoot("3_level_completed");
    ExpectAPictureOfTheGame(done, "the level completed dialog", false);
    // The dialog's panel covers the middle, and beside its buttons nothing of the course shows
    // through it: those pixels are the panel's own colour, to a step or two of rounding.
    EXPECT_GT(done.ShareOf(UiStyle::PANEL, 1, W * 11 / 100, H * 62 / 100, W * 17 / 100, H * 78 / 100), 0.97f)
        << "an opaque panel";
    EXPECT_GT(done.ShareOf(UiStyle::PANEL, 3, W / 4, H / 3, W * 3 / 4, H * 2 / 3), 0.4f)
        << "the dialog's panel";
}

// Every text written on the course (a course text: a text in the world, under no canvas, that
// fades in as the camera nears) of every shipped level and the secret level shows: seen from a few units in
// front of it, the picture with the text differs from the picture without it where its letters are.
TEST_F(Screenshots, EveryCourseTextIsDrawn) {
    ASSERT_TRUE(engine->RunUntil(
        [] { return GMgr::Instance && GMgr::Instance->GameRunning && Time::TimeScale() == 1; }, 900));
    Scene& scene = engine->Scenes().Active();
    LevelMgr& levels = *LevelMgr::Instance;
    const int count = static_cast<int>(levels.GetLevels().size());
    ASSERT_GT(count, 0);
    int texts = 0;
    for (int level = 0; level <= count; ++level) {
        const bool secret = level == count;
        SCOPED_TRACE(secret ? std::string("the secret level") : "level " + std::to_string(level + 1));
        const Template* authored =
            secret ? levels.SecretLevel : levels.GetLevels()[static_cast<size_t>(level)];
        // Only the levels that write on their course are loaded (their built copy holds one).
        if (authored == nullptr || authored->Prototype().FindBelow<TextShower>(true) == nullptr)
            continue;
        if (secret) {
            levels.SecretEnabled = true;
            levels.LoadNextLevel();
        } else {
            Storage::LevelTotal.SetValue(level);
            levels.LoadLevel();
        }
        engine->RunFrames(2);
        ASSERT_TRUE(
            engine->RunUntil([] { return GMgr::Instance->GameRunning && Time::TimeScale() == 1; }, 900));
        engine->RunFrames(90);  // a course text fades in as the camera nears it
        std::vector<Text*> written;
        for (TextShower* shower : scene.FindAll<TextShower>()) {
            Text* t = shower->Find<Text>();
            ASSERT_NE(t, nullptr);
            EXPECT_TRUE(t->Rect() == nullptr || t->Rect()->RootCanvas() == nullptr) << "a text in the world";
            written.push_back(t);
        }
        // A camera of its own in front of each text; the game's camera steps back meanwhile.
        Camera* game = Camera::Main();
        ASSERT_NE(game, nullptr);
        game->Object().SetTag("");
        SceneObject& eye = scene.CreateObject("TextCamera");
        eye.SetTag("MainCamera");
        eye.Attach<Camera>();
        for (Text* t : written) {
            SCOPED_TRACE(t->GetText());
            ++texts;
            EXPECT_GT(t->DrawnAlpha(), 0.9f) << "faded in";
            eye.GetTransform().SetPosition(t->GetTransform().Position() + Vec3{0, 0, -8});
            const Picture with = Shoot("text_" + std::to_string(level + 1));
            t->SetEnabled(false);
            const Picture without = Shoot("text_hidden");
            t->SetEnabled(true);
            int letters = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    const uint8_t *a = with.At(x, y), *b = without.At(x, y);
                    if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 90) ++letters;
                }
            EXPECT_GT(letters, 60) << "pixels of letters";
        }
        scene.Destroy(eye);
        game->Object().SetTag("MainCamera");
        engine->RunFrames(1);
    }
    EXPECT_GE(texts, 2) << "the shipped levels write on their course";
}

}  // namespace
