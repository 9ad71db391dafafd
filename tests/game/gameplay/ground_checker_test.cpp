/*
 * Moves a ground sensor through a small physics scene and checks its IsGrounded state together
 * with the events it raises. The static OnGrounded and OnLeavingGround events append to one list,
 * so their order and number can be compared after each step. A level load is the case where
 * grounded is raised again without a change.
 */
#include "game/gameplay/ground_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/template.h"
#include "support/game_scenario.h"

namespace {

class GroundCheckerTest : public GameScenario {
  protected:
    GroundCheckerTest() {
        physics = InstallPhysics(*engine);
        checker = &Active().CreateObject("Sensor").Attach<GroundChecker>();
        GroundChecker::OnGrounded.Add([this] { events.push_back("grounded"); });
        GroundChecker::OnLeavingGround.Add([this] { events.push_back("left"); });
    }
    // The position is the centre of a box 1 high, so its top lies at.y + 0.5.
    SceneObject& Box(const char* tag, Vec3 at, bool trigger = false) {
        SceneObject& box = Active().CreateObject(tag);
        box.SetTag(tag);
        box.GetTransform().SetPosition(at);
        box.Attach<BoxCollider>(Vec3{4, 1, 4}).SetIsVolume(trigger);
        return box;
    }
    /// Where the sensor is, then one frame.
    void At(Vec3 p) {
        checker->GetTransform().SetPosition(p);
        engine->RunFrames(1);
    }

    std::unique_ptr<PhysicsWorld> physics;
    GroundChecker* checker = nullptr;
    std::vector<std::string> events;
};

TEST_F(GroundCheckerTest, OnlyGroundTaggedColliderWithinAUnitBelowGroundsAndOnlyChangesAreRaised) {
    Box("Ground", {0, -0.5f, 0});  // top at y = 0
    Box("Scenery", {20, -0.5f, 0});
    Box("Ground", {40, -0.5f, 0}, true);  // a trigger is no ground
    Box("Scenery", {60, 1.6f, 0});        // something else floats just above the ground below
    Box("Ground", {60, 0.5f, 0});
    struct Case {
        Vec3 at;
        bool grounded;
    };
    const Case path[] = {
        {{0, 0.5f, 0}, true},  {{0, 0.2f, 0}, true},   {{0, 0.9f, 0}, true},  // the ray reaches 1 below
        {{0, 1.2f, 0}, false}, {{20, 0.3f, 0}, false}, {{40, 0.3f, 0}, false},
        {{60, 1.2f, 0}, true},  // the second hit is ground: the first tagged one decides
        {{0, -0.5f, 0}, true},  // inside the ground, the ray starts above its top
    };
    // Starting as not grounded makes the first step a change. The path holds three changes:
    // grounded at once, left at height 1.2, grounded again at x = 60.
    bool was = false;
    size_t expectedEvents = 0;
    for (const Case& c : path) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.y);
        At(c.at);
        EXPECT_EQ(checker->IsGrounded, c.grounded);
        if (c.grounded != was) ++expectedEvents;
        // An ASSERT, because back() below must not be called on an empty list.
        ASSERT_EQ(events.size(), expectedEvents);
        if (c.grounded != was) {
            EXPECT_EQ(events.back(), c.grounded ? "grounded" : "left");
        }
        was = c.grounded;
    }
}

TEST_F(GroundCheckerTest, ALevelLoadPutsTheCharacterOnTheGroundAndSaysSoEvenWhenItAlreadyWas) {
    // Static, because the loader is given a pointer and the fixture's scene outlives the locals of
    // the test body.
    static const Template level("Level", [](Scene& s) -> SceneObject& { return s.CreateObject("Level"); });
    Box("Ground", {0, -0.5f, 0});
    At({0, 0, 0});
    ASSERT_EQ(events, (std::vector<std::string>{"grounded"}));
    // Both managers are attached before the next frame, as running frames is what sets off the
    // load here.
    Active().CreateObject("GMgr").Attach<GMgr>();
    LevelMgr& loader = Active().CreateObject("LevelMgr").Attach<LevelMgr>();
    loader.SetLevels({&level});
    // One entry came from the plain frame above; a second "grounded" with no "left" between them
    // comes from the load.
    ASSERT_TRUE(engine->RunUntil([&] { return events.size() == 2; }, 100));
    EXPECT_EQ(events.back(), "grounded");
    EXPECT_TRUE(checker->IsGrounded);
}

}  // namespace
