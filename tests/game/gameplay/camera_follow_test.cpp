#include "game/gameplay/camera_follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/balloon.h"
#include "game/gameplay/balloon_controller.h"
#include "platform/device/screen.h"
#include "platform/render/camera.h"
#include "platform/scene/template.h"
#include "support/game_scenario.h"

namespace {

// Compares axis by axis, so a failure shows which coordinate is off.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class CameraFollowTest : public GameScenario {
  protected:
    CameraFollowTest() {
        character = &Active().CreateObject("Character");
        camera = &Active().CreateObject("Camera").Attach<CameraFollow>();
        camera->target = character;
        camera->offset = {0, 3, -10};
        engine->RunFrames(1);  // a component steps from the frame after its creation on
    }
    /// One frame holding exactly one physics step.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) engine->RunFrame(Time::FixedDeltaTime());
    }
    Vec3 At() const { return camera->GetTransform().Position(); }

    SceneObject* character = nullptr;
    CameraFollow* camera = nullptr;
};

TEST_F(CameraFollowTest, EachStepClosesTheSmoothingFractionOfTheGap) {
    struct Case {
        float smoothSpeed;
        float covered;  // of the gap, per step
    };
    // The fraction is clamped to 0..1: 2.5 arrives in one step like 1, and -1 stays put like 0.
    for (const Case c : {Case{0, 0}, Case{0.1f, 0.1f}, Case{1, 1}, Case{2.5f, 1}, Case{-1, 0}}) {
        SCOPED_TRACE(c.smoothSpeed);
        camera->smoothSpeed = c.smoothSpeed;
        camera->GetTransform().SetPosition({0, 0, 0});
        character->GetTransform().SetPosition({10, 0, 20});
        // Target (10, 0, 20) plus offset (0, 3, -10).
        const Vec3 desired{10, 3, 10};
        Step();
        ExpectNear(At(), desired * c.covered);
        Step();
        // Each step covers a share of what is left. At 0.1, two steps leave 0.9 x 0.9 = 0.81 of
        // the gap, so 0.19 is covered.
        const float twice = 1 - (1 - c.covered) * (1 - c.covered);
        ExpectNear(At(), desired * twice);
    }
}

TEST_F(CameraFollowTest, FrozenAxesKeepTheirValueWhateverTheTargetDoes) {
    camera->smoothSpeed = 1;
    camera->freezeY = true;
    camera->GetTransform().SetPosition({0, 7, 0});
    character->GetTransform().SetPosition({4, 50, 30});
    Step(3);
    // x and z reach the goal, with z at 30 - 10 = 20, while y keeps its 7. The snap below takes y
    // to 50 + 3 = 53.
    ExpectNear(At(), {4, 7, 20});
    camera->LerpImmediately();  // the snap moves frozen axes too
    ExpectNear(At(), {4, 53, 20});
}

TEST_F(CameraFollowTest, APoleHitPullsTheCameraBackUntilTheNextLevelLoad) {
    static const Template level("Level", [](Scene& s) -> SceneObject& { return s.CreateObject("Level"); });
    LevelMgr& loader = Active().CreateObject("LevelMgr").Attach<LevelMgr>();
    loader.SetLevels({&level});
    camera->smoothSpeed = 1;
    camera->ExtraOffsetMultiplier = 2;
    Step();
    ExpectNear(At(), {0, 3, -10});

    camera->extraOffset = camera->extraOffset + Vec3{0, 0, -4.5f};
    Step();
    ExpectNear(At(), {0, 3, -19});

    camera->smoothSpeed = 0;  // the snap at the load does not wait for the smoothing
    character->GetTransform().SetPosition({1, 1, 1});
    loader.LoadLevel();
    bool loaded = false;
    GMgr::OnLevelLoaded.Add([&] { loaded = true; });
    ASSERT_TRUE(engine->RunUntil([&] { return loaded; }, 1000));
    ExpectNear(camera->extraOffset, {0, 0, 0});
    ExpectNear(At(), {1, 4, -9});
}

// A null target is a valid state: both the step and the snap leave the camera where it is.
TEST_F(CameraFollowTest, WithoutATargetTheCameraStaysPut) {
    camera->target = nullptr;
    camera->GetTransform().SetPosition({1, 2, 3});
    Step(2);
    camera->LerpImmediately();
    ExpectNear(At(), {1, 2, 3});
}

// The framing camera of the game's shape on a portrait screen of 180 x 320, following a
// character at the origin, with a cluster of still balloons (their controller and balloons
// switched off, so only the test moves them).
class FramingTest : public GameScenario {
  protected:
    static constexpr int W = 180, H = 320;
    static constexpr float BAND = 0.12f;

    FramingTest() {
        Screen::ResetForTest();
        Screen::SetSize(W, H);
        character = &Active().CreateObject("Character");
        SceneObject& cam = Active().CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.GetTransform().SetRotation(Quat::Euler(30, 0, 0));
        lens = &cam.Attach<Camera>();
        follow = &cam.Attach<CameraFollow>();
        follow->target = character;
        follow->offset = {0, 20, -22};
        follow->frameCluster = true;
        follow->hudBand = follow->hudBandBeforeBegin = BAND;
        SceneObject& holder = Active().CreateObject("Cluster");
        cluster = &holder.Attach<BalloonController>();
        cluster->SetEnabled(false);
        engine->RunFrames(1);
    }
    ~FramingTest() override { Screen::ResetForTest(); }

    /// A still balloon of the cluster at p (radius 0.5).
    void AddBalloon(Vec3 p) {
        SceneObject& o = Active().CreateObject("Balloon");
        o.GetTransform().SetPosition(p);
        Balloon& b = o.Attach<Balloon>();
        b.SetEnabled(false);
        cluster->ConnectedBalloons.push_back(&b);
        cluster->BalloonCount = static_cast<int>(cluster->ConnectedBalloons.size());
    }
    /// count balloons evenly over a sphere of the radius round the centre.
    void AddBunch(Vec3 centre, float radius, int count) {
        for (int i = 0; i < count; ++i) {
            const float y = 1 - 2 * (i + 0.5f) / count, ring = std::sqrt(1 - y * y), a = i * 2.39996f;
            AddBalloon(centre + Vec3{ring * std::cos(a), y, ring * std::sin(a)} * radius);
        }
    }
    struct Seen {
        float top = 0;              // the highest pixel row any balloon's outline reaches
        float nearest = 1e9f;       // the least distance from the camera to a balloon's surface
        float nearestShown = 1e9f;  // the same along the view, of the balloons in the picture
    };
    Seen ClusterSeen() const {
        const float focal = H / 2.0f / std::tan(lens->FieldOfView() * 0.5f * 3.14159265f / 180.0f);
        Seen seen;
        for (const Ref<Balloon>& b : cluster->ConnectedBalloons) {
            const Vec3 s = lens->WorldToScreen(b->GetTransform().Position());
            const float r = b->SpreadRadius();
            seen.nearest =
                std::min(seen.nearest,
                         Vec3::Distance(b->GetTransform().Position(), lens->GetTransform().Position()) - r);
            if (s.z > 0 && s.x >= 0 && s.x <= W && s.y >= 0 && s.y <= H)
                seen.nearestShown = std::min(seen.nearestShown, s.z - r);
            if (s.z > r) seen.top = std::max(seen.top, s.y + focal * r / std::sqrt(s.z * s.z - r * r));
        }
        return seen;
    }
    bool CharacterInView() const {
        for (Vec3 p :
             {Vec3{-0.6f, 0, -0.6f}, Vec3{0.6f, 2.2f, 0.6f}, Vec3{0.6f, 0, 0.6f}, Vec3{-0.6f, 2.2f, -0.6f}}) {
            const Vec3 s = lens->WorldToScreen(character->GetTransform().Position() + p);
            if (s.z <= 0 || s.x < 0 || s.x > W || s.y < 0 || s.y > H * (1 - BAND)) return false;
        }
        return true;
    }
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) engine->RunFrame(Time::FixedDeltaTime());
    }

    SceneObject* character = nullptr;
    Camera* lens = nullptr;
    CameraFollow* follow = nullptr;
    BalloonController* cluster = nullptr;
};

// Wherever the balloons are, the snapped camera shows them under the HUD's band, keeps out of
// them and keeps the character in view; how far it pulls out follows their spread, not their
// count, and a bunch left out of the view below asks for nothing.
TEST_F(FramingTest, TheCameraPullsOutAsFarAsTheClustersSpreadNeeds) {
    enum class Pull { None, Some };
    struct Case {
        const char* what;
        Vec3 centre;
        float radius;
        Pull pull;
    };
    const Case cases[] = {
        {"no balloons", {}, -1, Pull::None},
        {"a tight bunch over the character", {0, 10, 0}, 1.5f, Pull::None},
        {"as many spread wide", {0, 10, 0}, 10, Pull::Some},
        {"a bunch where the camera would be", {0, 19, -21}, 3, Pull::Some},
        {"a bunch far up", {0, 30, 5}, 3, Pull::Some},
        {"a bunch left behind under the camera's path", {0, 0, -30}, 2, Pull::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const Ref<Balloon>& b : cluster->ConnectedBalloons) Active().DestroyNow(b->Object());
        cluster->ConnectedBalloons.clear();
        if (c.radius >= 0) AddBunch(c.centre, c.radius, 40);
        follow->LerpImmediately();
        const Seen seen = ClusterSeen();
        EXPECT_LE(seen.top, H * (1 - BAND) + 0.5f);
        EXPECT_GE(seen.nearest, 0.5f) << "the camera is not in the cluster";
        EXPECT_GE(seen.nearestShown, follow->clusterClearance - 0.01f) << "nor close to a balloon in view";
        EXPECT_TRUE(CharacterInView());
        const float pulled = follow->NeededPullOut();
        if (c.pull == Pull::None) {
            EXPECT_EQ(pulled, 0);
            ExpectNear(follow->GetTransform().Position(), follow->offset);
        }
        if (c.pull == Pull::Some) {
            EXPECT_GT(pulled, 1);
        }
    }
}

// The pull-out moves the camera along its offset, away from the character, so the character keeps
// its place in the picture however far the camera is pulled.
TEST_F(FramingTest, ThePullOutKeepsTheCharactersPlaceInThePicture) {
    follow->LerpImmediately();
    const Vec3 before = lens->WorldToScreen(character->GetTransform().Position());
    AddBunch({0, 12, 0}, 12, 60);
    follow->LerpImmediately();
    ASSERT_GT(follow->NeededPullOut(), 5);
    const Vec3 after = lens->WorldToScreen(character->GetTransform().Position());
    EXPECT_NEAR(after.x, before.x, 0.01f);
    EXPECT_NEAR(after.y, before.y, 0.01f);
}

// Closing a tenth of the gap each step, a camera trails a climbing character by nine steps of its
// climb; the lead makes up for it, so a steady climb keeps the authored framing. A character
// placed (not moved) does not count as climbing.
TEST_F(FramingTest, ASteadyClimbKeepsTheFramingAndAPlacementIsNoClimb) {
    const float speed = 10;
    for (const bool lead : {false, true}) {
        SCOPED_TRACE(lead ? "with the lead" : "without");
        follow->leadClimb = lead;
        character->GetTransform().SetPosition({0, 0, 0});
        follow->LerpImmediately();
        for (int i = 0; i < 200; ++i) {
            character->GetTransform().SetPosition(character->GetTransform().Position() +
                                                  Vec3{0, speed * Time::FixedDeltaTime(), 0});
            Step();
        }
        EXPECT_NEAR(follow->ClimbSpeed(), speed, 0.01f);
        const float behind =
            character->GetTransform().Position().y + follow->offset.y - follow->GetTransform().Position().y;
        EXPECT_NEAR(behind, lead ? 0.0f : speed * Time::FixedDeltaTime() * 9, 0.02f);
    }
    character->GetTransform().SetPosition(character->GetTransform().Position() + Vec3{0, 500, 0});
    Step();
    EXPECT_LT(follow->ClimbSpeed(), 10) << "the jump of 500 units counts for nothing";
}

}  // namespace
