/*
 * Checks that the static "current" lookups follow the newest living engine, and within it the
 * newest installed service of a kind. Engines nest by scope: an inner one hides the outer one's
 * services and gives them back when it ends. Services may also be destroyed before or after their
 * engine.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/current_tweens.h"
#include "platform/ui/ui_system.h"

namespace {

TEST(EngineContext, EachEngineAnswersWithItsOwnServicesAndTheNewestOfAKind) {
    Engine outer;
    Input outerInput(outer);
    auto outerWorld = InstallPhysics(outer);
    auto outerUi = InstallUi(outer);
    EXPECT_EQ(outer.Context().input.Newest(), &outerInput);
    EXPECT_EQ(outer.Context().tweens, &outer.Tweens());
    {
        Engine inner;  // current while it lives, with none of the outer engine's services
        // Current returns a reference even though the inner engine has no Input, so the test can
        // only ask that it isn't the outer one.
        EXPECT_NE(&Input::Current(), &outerInput);
        EXPECT_EQ(PhysicsWorld::Current(), nullptr);
        EXPECT_EQ(UiSystem::Current(), nullptr);
        EXPECT_EQ(&CurrentTweens(), &inner.Tweens());

        auto first = InstallPhysics(inner);
        auto second = InstallPhysics(inner);
        EXPECT_EQ(PhysicsWorld::Current(), second.get());
        second.reset();
        // Removing the newest world uncovers the one installed before it, rather than leaving
        // none.
        EXPECT_EQ(PhysicsWorld::Current(), first.get());
    }
    EXPECT_EQ(&Input::Current(), &outerInput);
    EXPECT_EQ(PhysicsWorld::Current(), outerWorld.get());
    EXPECT_EQ(UiSystem::Current(), outerUi.get());
    EXPECT_EQ(&CurrentTweens(), &outer.Tweens());
}

TEST(EngineContext, AWorldThatOutlivesItsEngineLeavesSafely) {
    std::unique_ptr<PhysicsWorld> world;
    {
        Engine engine;
        // The pointer is declared outside the block, so the engine is destroyed first.
        world = InstallPhysics(engine);
        EXPECT_EQ(PhysicsWorld::Current(), world.get());
    }
    world.reset();  // leaves the context it still holds; the sanitizer build sees any stale read
}

}  // namespace
