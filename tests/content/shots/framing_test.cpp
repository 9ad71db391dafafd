// The follow camera's framing of the shipped game as it is played: with a small, a big and a huge
// cluster, through the climb after take-off, and as a glass wall throws the character on. Every
// frame is checked through the main camera's own projection: the character's bounds inside the
// picture and under the HUD's top row, every balloon's sphere under that row and in front of the
// camera, the next gate row in view. One picture of each run is kept in <build>/screenshots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/interface_flow.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/camera_follow.h"
#include "game/gameplay/main_balloon_controller.h"
#include "game/gameplay/obstacles.h"
#include "game/gameplay/player_controller.h"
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
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"
#include "support/game_picture.h"
#include "support/gl_context.h"
#include "shot_game.h"

namespace {

constexpr int W = ShotGame::W, H = ShotGame::H;
// The HUD's top row (the gem counter and the keys) reaches 170 of the reference 1920 units down;
// before a level begins the level strip under it reaches 400 (content/interface.cpp).
constexpr float HUD_ROW = H * (1 - 170.0f / 1920);
constexpr float STRIP = H * (1 - 400.0f / 1920);
// The character's bounds: its capsule, two units tall from its feet, half a unit round.
constexpr Vec3 BODY_MIN{-0.5f, 0, -0.5f}, BODY_MAX{0.5f, 2, 0.5f};

// What one frame shows, through the main camera's projection (pixels from the bottom left).
struct Framing {
    bool characterInside = true;
    float characterTop = 0, characterBottom = H;
    float clusterTop = 0;         // the highest point of any balloon's outline on the picture
    float nearestBalloon = 1e9f;  // the least distance from the camera to a balloon's surface
    bool gateAhead = false, gateInView = false;
    // A balloon nearer the camera covers the middle of the character: a player sees balloons
    // where the character should be.
    bool characterHidden = false;
    int balloons = 0;

    std::string Say() const {
        std::ostringstream out;
        out << "character " << characterBottom << ".." << characterTop << (characterInside ? "" : " OUTSIDE")
            << (characterHidden ? " HIDDEN behind a balloon" : "") << ", cluster top " << clusterTop << ", nearest balloon " << nearestBalloon << ", " << balloons
            << " balloons, gate " << (gateAhead ? (gateInView ? "in view" : "OUT OF VIEW") : "none");
        return out.str();
    }
};

// Balloons a gate makes appear together in the main balloon, and the bunch's spread throws its
// top balloons up for a moment (a fifth of a second, faster than the camera may follow); the
// HUD's row is checked again half a second after the count changed.
constexpr int SETTLING_FRAMES = 30;

Framing Look(Scene& scene) {
    Framing f;
    const Camera* eye = Camera::Main();
    const PlayerController* character = PlayerController::Instance.Get();
    const BalloonController* cluster = BalloonController::Instance.Get();
    if (eye == nullptr || character == nullptr || cluster == nullptr) return f;
    const float focal = H / 2.0f / std::tan(eye->FieldOfView() * 0.5f * 3.14159265f / 180.0f);
    const Vec3 feet = character->GetTransform().Position();
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p =
            feet + Vec3{(corner & 1) ? BODY_MAX.x : BODY_MIN.x, (corner & 2) ? BODY_MAX.y : BODY_MIN.y,
                        (corner & 4) ? BODY_MAX.z : BODY_MIN.z};
        const Vec3 s = eye->WorldToScreen(p);
        if (s.z <= eye->NearClipPlane() || s.x < 0 || s.x > W || s.y < 0 || s.y > HUD_ROW)
            f.characterInside = false;
        f.characterTop = std::max(f.characterTop, s.y);
        f.characterBottom = std::min(f.characterBottom, s.y);
    }
    const Vec3 chest = feet + Vec3{0, (BODY_MIN.y + BODY_MAX.y) / 2, 0};
    const Vec3 chestOnScreen = eye->WorldToScreen(chest);
    const float chestDistance = Vec3::Distance(chest, eye->GetTransform().Position());
    auto sphere = [&](const Balloon& b) {
        const Vec3 s = eye->WorldToScreen(b.GetTransform().Position());
        const float r = b.SpreadRadius();
        if (s.z > r && Vec3::Distance(b.GetTransform().Position(), eye->GetTransform().Position()) < chestDistance) {
            const float dx = s.x - chestOnScreen.x, dy = s.y - chestOnScreen.y;
            const float outline = focal * r / std::sqrt(s.z * s.z - r * r);
            if (dx * dx + dy * dy < outline * outline) f.characterHidden = true;
        }
        f.nearestBalloon =
            std::min(f.nearestBalloon,
                     Vec3::Distance(b.GetTransform().Position(), eye->GetTransform().Position()) - r);
        // A sphere in front of the camera: its outline reaches r / sqrt(z^2 - r^2) of the focal
        // length from its centre's point, a little more than r / z.
        if (s.z > r) f.clusterTop = std::max(f.clusterTop, s.y + focal * r / std::sqrt(s.z * s.z - r * r));
        ++f.balloons;
    };
    for (const Ref<Balloon>& b : cluster->ConnectedBalloons)
        if (const Balloon* balloon = b.Get()) sphere(*balloon);
    if (const MainBalloonController* main = cluster->MainBalloon.Get())
        if (const Balloon* balloon = main->MainBalloon.Get();
            balloon && balloon->Object().LiveInTree())
            sphere(*balloon);
    // The next gate row: the nearest gate ahead of the character, within a gate row's spacing,
    // while the character is at a height to pass through it (one flown over the gates or fallen
    // under them has none).
    float nextZ = 1e9f;
    const BalloonMultiplier* next = nullptr;
    for (const BalloonMultiplier* gate : scene.FindAll<BalloonMultiplier>()) {
        const Vec3 at = gate->GetTransform().Position();
        const float half = std::fabs(gate->GetTransform().LossyScale().y) / 2;
        const bool level = feet.y < at.y + half && feet.y + BODY_MAX.y > at.y - half;
        if (at.z > feet.z + 1 && at.z < feet.z + 60 && at.z < nextZ && level) nextZ = at.z, next = gate;
    }
    if (next != nullptr) {
        f.gateAhead = true;
        const Vec3 s = eye->WorldToScreen(next->GetTransform().Position());
        f.gateInView = s.z > 0 && s.x >= 0 && s.x <= W && s.y >= 0 && s.y <= HUD_ROW;
    }
    return f;
}

class Framings : public ShotGame {
  protected:
    void SetUp() override {
        ShotGame::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(engine->RunUntil(
            [] { return GMgr::Instance && GMgr::Instance->GameRunning && Time::TimeScale() == 1; }, 900));
    }

    /// Loads the level (0 the first) and gives the character a cluster of count balloons.
    void Prepare(int level, int count) {
        if (level != 0) {
            Storage::LevelTotal.SetValue(level);
            LevelMgr::Instance->LoadLevel();
            engine->RunFrames(2);
            ASSERT_TRUE(
                engine->RunUntil([] { return GMgr::Instance->GameRunning && Time::TimeScale() == 1; }, 900));
        }
        BalloonController& cluster = *BalloonController::Instance;
        while (cluster.BalloonCount < count) cluster.AddBalloon();
        while (cluster.BalloonCount > count) cluster.DestroyBalloon(*cluster.ConnectedBalloons.back());
        engine->RunFrames(120);  // the new balloons spread and the camera settles
        lastCount = Look(engine->Scenes().Active()).balloons;
    }

    /// Checks the frame as it stands; false (with a failure saying what) when it frames badly.
    /// Unless seen, balloons may hide the character for the frame (a throw carries it through
    /// its trailing cluster).
    bool Check(Scene& scene, const std::string& when, float band = HUD_ROW, bool seen = true) {
        const Framing f = Look(scene);
        settling = f.balloons != lastCount ? SETTLING_FRAMES : std::max(settling - 1, 0);
        lastCount = f.balloons;
        if (settling > 0) band = 1e9f;
        EXPECT_TRUE(f.characterInside) << when << ": " << f.Say();
        if (seen) {
            EXPECT_FALSE(f.characterHidden) << when << ": " << f.Say();
        }
        EXPECT_LE(f.clusterTop, band) << when << ": the cluster covers the HUD: " << f.Say();
        EXPECT_GT(f.nearestBalloon, 0.5f) << when << ": the camera is in the cluster: " << f.Say();
        EXPECT_TRUE(!f.gateAhead || f.gateInView) << when << ": " << f.Say();
        return f.characterInside && (!seen || !f.characterHidden) && f.clusterTop <= band && f.nearestBalloon > 0.5f &&
               (!f.gateAhead || f.gateInView);
    }

    int lastCount = -1, settling = 0;
};

class ClusterFramings : public Framings, public ::testing::WithParamInterface<int> {};

// Level 1 before it begins and through its first seconds of flight, the climb after take-off
// among them, with a small, a big and a huge cluster.
TEST_P(ClusterFramings, TheCharacterAndTheNextGatesShowAndTheClusterStaysUnderTheHud) {
    Scene& scene = engine->Scenes().Active();
    const int count = GetParam();
    const std::string name = "framing_" + std::to_string(count);
    Prepare(0, count);
    ASSERT_EQ(BalloonController::Instance->BalloonCount, count);
    // Before the level the level strip shows under the HUD's row; the cluster stays under it.
    if (!Check(scene, "before the level", STRIP)) return;
    DrawGameFrame(*engine, *renderer, name + "_0_before.png");

    // The runner presses the start area after a player's look; the camera then takes the
    // band of the level under way.
    bool begun = false;
    GMgr::OnLevelBegin.Add([&] { begun = true; });
    runner->SetEnabled(true);
    ASSERT_TRUE(engine->RunUntil(
        [&] {
            Check(scene, "before the level", STRIP);
            return begun;
        },
        60 * 20));
    const PlayerController& character = *PlayerController::Instance;
    const float from = character.GetTransform().Position().y;
    int flown = 0;
    bool climbing = false;
    for (int frame = 0; frame < 60 * 8 && GMgr::Instance->GameRunning; ++frame) {
        engine->RunFrame(Engine::kHeadlessFrame);
        const float y = character.GetTransform().Position().y;
        if (!Check(scene, "frame " + std::to_string(frame) + " of flight, " + std::to_string(y - from) +
                              " units up"))
            return;
        ++flown;
        // The picture of the climb (or the fall, when the cluster is too small to lift): the first
        // frame three units off the start.
        if (!climbing && std::fabs(y - from) > 3) {
            climbing = true;
            DrawGameFrame(*engine, *renderer, name + "_1_climb.png");
        }
    }
    EXPECT_GE(flown, 60 * 4) << "four seconds of the level under way";
    DrawGameFrame(*engine, *renderer, name + "_2_flight.png");
}

INSTANTIATE_TEST_SUITE_P(Balloons, ClusterFramings, ::testing::Values(30, 150, 600));

// A glass wall throws the character up and forty units on in a second; the cluster trails it.
// From the throw until the picture has settled the character stays in view, the camera outside
// the cluster and the cluster under the HUD's row.
TEST_F(Framings, AGlassWallsThrowKeepsTheCharacterInViewAndTheClusterUnderTheHud) {
    Scene& scene = engine->Scenes().Active();
    Prepare(5, 150);  // the sixth level ends in a glass wall
    const std::vector<GlassTrigger*> walls = scene.FindAll<GlassTrigger>();
    ASSERT_EQ(walls.size(), 1u);
    bool begun = false;
    GMgr::OnLevelBegin.Add([&] { begun = true; });
    runner->SetEnabled(true);
    ASSERT_TRUE(engine->RunUntil([&] { return begun; }, 60 * 20));
    runner->SetEnabled(false);
    // The character, its cluster and the camera are moved as one to just short of the wall, at
    // the wall's middle height, and fly on into it.
    Transform& character = PlayerController::Instance->GetTransform();
    const Vec3 wall = walls[0]->GetTransform().Position();
    const Vec3 by = Vec3{0, wall.y - 3, wall.z - 6} - Vec3{0, 0, character.Position().z} -
                    Vec3{0, character.Position().y, 0};
    character.SetPosition(character.Position() + by);
    BalloonController& cluster = *BalloonController::Instance;
    for (const Ref<Balloon>& b : cluster.ConnectedBalloons)
        if (Balloon* balloon = b.Get())
            balloon->GetTransform().SetPosition(balloon->GetTransform().Position() + by);
    if (MainBalloonController* main = cluster.MainBalloon.Get())
        if (Balloon* balloon = main->MainBalloon.Get())
            balloon->GetTransform().SetPosition(balloon->GetTransform().Position() + by);
    if (SceneObject* waypoint = cluster.BallonWaypoint.Get())
        waypoint->GetTransform().SetPosition(waypoint->GetTransform().Position() + by);
    scene.FindFirst<CameraFollow>()->LerpImmediately();
    ASSERT_TRUE(engine->RunUntil([] { return GMgr::Instance->GlassTriggeredThisRound(); }, 60 * 5))
        << "the character reached the glass wall";
    for (int frame = 0; frame < 90; ++frame) {
        engine->RunFrame(Engine::kHeadlessFrame);
        // The throw's second carries the character up through its cluster; after it, it shows.
        if (!Check(scene, "frame " + std::to_string(frame) + " after the glass", HUD_ROW, frame >= 60)) return;
        if (frame == 20) DrawGameFrame(*engine, *renderer, "framing_glass_1_thrown.png");
    }
    DrawGameFrame(*engine, *renderer, "framing_glass_2_after.png");
}

}  // namespace
