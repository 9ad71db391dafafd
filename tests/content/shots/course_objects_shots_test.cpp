// Pictures of the course objects of the shipped levels as a player meets them, each from a
// camera of its own a few units in front of the object: level 6's prize room and level 8's gem
// area with their gems pulsing, level 5's arches as the level begins, the start of the secret
// level beside an ordinary one, and a gate just passed. Each is kept as a PNG in
// <build>/screenshots and checked by what a picture can tell (how much of it a colour covers,
// how it differs from another), never against a stored picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/bonus_areas.h"
#include "game/gameplay/course_triggers.h"
#include "game/gameplay/player_controller.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "shot_game.h"
#include "support/game_picture.h"

namespace {

constexpr int W = ShotGame::W, H = ShotGame::H;

class CourseObjectShots : public ShotGame {
  protected:
    Scene& Active() { return engine->Scenes().Active(); }
    void Load(int level, bool secret = false) {
        const SceneObject* before = LevelMgr::Instance->CurrentLevel.Get();
        if (secret) {
            LevelMgr::Instance->SecretEnabled = true;
            LevelMgr::Instance->LoadNextLevel();
        } else {
            Storage::LevelTotal.SetValue(level - 1);
            LevelMgr::Instance->LoadLevel();
        }
        ASSERT_TRUE(engine->RunUntil(
            [before] {
                const SceneObject* now = LevelMgr::Instance->CurrentLevel.Get();
                return now != nullptr && now != before && Time::TimeScale() > 1;
            },
            2000));
        ASSERT_TRUE(
            engine->RunUntil([] { return GMgr::Instance->GameRunning && Time::TimeScale() == 1; }, 2000));
    }
    template <class T>
    T& First() {
        T* found = LevelMgr::Instance->CurrentLevel->FindBelow<T>(true);
        EXPECT_NE(found, nullptr);
        return *found;
    }
    /// The picture seen from `from`, looking along +z, with the game's camera stepped aside.
    std::vector<uint8_t> ShootFrom(Vec3 from, const std::string& name) {
        Camera* game = Camera::Main();
        game->Object().SetTag("");
        SceneObject& eye = Active().CreateObject("Eye");
        eye.SetTag("MainCamera");
        eye.Attach<Camera>();
        eye.GetTransform().SetPosition(from);
        std::vector<uint8_t> pixels = DrawGameFrame(*engine, *renderer, name + ".png").pixels;
        Active().DestroyNow(eye);
        game->Object().SetTag("MainCamera");
        return pixels;
    }
    /// Share of the picture in the gems' cyan: a lit face full in green and blue with little
    /// red (the sky is never that green where it is that blue), a shaded face dark teal.
    static float GemShare(const std::vector<uint8_t>& p) {
        int n = 0;
        for (size_t i = 0; i + 3 < p.size(); i += 4) {
            const int r = p[i], g = p[i + 1], b = p[i + 2];
            n += (r < 140 && g >= 235 && b >= 235) || (r < 60 && g > 90 && b > 120 && b < 200) ? 1 : 0;
        }
        return static_cast<float>(n) / (W * H);
    }
};

TEST_F(CourseObjectShots, GemsInRoomsAndAreasStayGemSized) {
    for (int level : {6, 8}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Load(level);
        GMgr::Instance->BeginLevel();
        engine->RunFrames(90);  // the gems pulse and spin
        Component& area = level == 6 ? static_cast<Component&>(First<FirstPrizeRoom>())
                                     : static_cast<Component&>(First<LastMultiplier>());
        const Vec3 at = area.GetTransform().Position();
        const auto p = ShootFrom(at + Vec3{0, 0, -area.GetTransform().LossyScale().z / 2 - 9},
                                 level == 6 ? "course_prize_room" : "course_gem_area");
        EXPECT_LT(GemShare(p), 0.08f) << "the gems are small in the room's view";
    }
}

TEST_F(CourseObjectShots, TheArchesAtTheStartAndTheSecretLevel) {
    Load(5);
    GMgr::Instance->BeginLevel();
    engine->RunFrames(2);
    ObstacleHider& hider = First<ObstacleHider>();
    ShootFrom(hider.GetTransform().Position() + Vec3{0, 8, -22}, "course_arches_at_start");
    // The same view of the start of an ordinary level and of the secret level: the secret sky's
    // warm heaps beside the course, where an ordinary level shows sky and far white clouds.
    const Vec3 start = Camera::Main()->GetTransform().Position();
    const auto ordinary = ShootFrom(start, "course_level5_sky");
    Load(0, true);
    GMgr::Instance->BeginLevel();
    engine->RunFrames(2);
    const auto secret = ShootFrom(start, "course_secret_level");
    const auto warmBesideTheCourse = [](const std::vector<uint8_t>& p) {
        int n = 0;
        for (int y = H / 6; y < H * 3 / 4; ++y)
            for (int x = 0; x < W; ++x) {
                if (x > W / 4 && x < W * 3 / 4) continue;  // the course and the cluster
                const uint8_t* c = &p[(static_cast<size_t>(y) * W + x) * 4];
                n += c[0] > c[2] + 25 ? 1 : 0;
            }
        return n;
    };
    EXPECT_LT(warmBesideTheCourse(ordinary), W * H / 500);
    EXPECT_GT(warmBesideTheCourse(secret), W * H / 250) << "the secret level's own sky";
}

TEST_F(CourseObjectShots, AGateBeingPassed) {
    Load(1);
    GMgr::Instance->BeginLevel();
    engine->RunFrames(2);
    BalloonMultiplier* gate = nullptr;
    for (BalloonMultiplier* g : Active().FindAll<BalloonMultiplier>())
        if (gate == nullptr || g->GetTransform().Position().z < gate->GetTransform().Position().z) gate = g;
    ASSERT_NE(gate, nullptr);
    const auto before = ShootFrom(gate->GetTransform().Position() + Vec3{0, 1, -9}, "course_gate_before");
    gate->OnVolumeEnter(*PlayerController::Instance->Object().Find<Collider>());
    engine->RunFrames(3);
    const auto passed = ShootFrom(gate->GetTransform().Position() + Vec3{0, 1, -9}, "course_gate_passed");
    int brighter = 0;
    for (size_t i = 0; i + 3 < passed.size(); i += 4)
        brighter +=
            passed[i] + passed[i + 1] + passed[i + 2] > before[i] + before[i + 1] + before[i + 2] + 60;
    EXPECT_GT(brighter, W * H / 50) << "the gate flashes";
}

}  // namespace
