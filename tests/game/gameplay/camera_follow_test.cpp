/*
 * Drives a follow camera one physics step at a time and compares its position with hand-computed
 * points. The goal is the target's position plus the fixed offset plus a scaled extra offset.
 * Steps approach it by a fraction of the gap, while LerpImmediately and a level load jump straight
 * to it.
 */
#include "game/gameplay/camera_follow.h"

#include <gtest/gtest.h>

#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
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
        camera = &Active().CreateObject("Camera").AddComponent<CameraFollow>();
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
    LevelMgr& loader = Active().CreateObject("LevelMgr").AddComponent<LevelMgr>();
    loader.SetLevels({&level});
    camera->smoothSpeed = 1;
    camera->ExtraOffsetMultiplier = 2;
    Step();
    ExpectNear(At(), {0, 3, -10});

    // The multiplier doubles the push: -10 + 2 x -4.5 = -19.
    camera->extraOffset = camera->extraOffset + Vec3{0, 0, -4.5f};
    Step();
    ExpectNear(At(), {0, 3, -19});

    camera->smoothSpeed = 0;  // the snap at the load does not wait for the smoothing
    character->GetTransform().SetPosition({1, 1, 1});
    loader.LoadLevel();
    bool loaded = false;
    // Listening only after the request works because the load completes in a later frame.
    GMgr::OnLevelLoaded.Add([&] { loaded = true; });
    ASSERT_TRUE(engine->RunUntil([&] { return loaded; }, 1000));
    ExpectNear(camera->extraOffset, {0, 0, 0});
    // The extra offset is cleared before the snap. Had the push still counted, z would be 1 - 10 -
    // 9 = -18 instead of -9.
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

}  // namespace
