/*
 * Checks how a single balloon turns, draws its string, is pulled to the cluster and gets its
 * colour. The turning and string tests use a bare balloon with hand-placed objects around it and
 * call OnStep directly, so each result follows from known positions. The pull and the written
 * colour are tested in a full character scene, where the balloons have bodies and materials. The
 * rule that picks a colour index is a static function and is tested without a scene.
 */
#include "game/gameplay/balloon.h"

#include <gtest/gtest.h>

#include <set>

#include "character_fixture.h"
#include "game/data/storage.h"
#include "game/gameplay/balloon_material_randomizer.h"
#include "platform/device/random.h"
#include "platform/render/mesh_renderer.h"

namespace {

// One balloon by itself: no body, so its turn lands on its transform at once.
class BalloonStepTest : public GameScenario {
  protected:
    // Stands in for what the controller and the template otherwise provide: the balloon gets its
    // references by hand. The knot is a separate object, so a test can place it without moving the
    // balloon.
    BalloonStepTest() {
        waypoint = &Active().CreateObject("Waypoint");
        player = &Active().CreateObject("Player");
        end = &Active().CreateObject("RopeEnd");
        SceneObject& obj = Active().CreateObject("Balloon");
        balloon = &obj.Attach<Balloon>();
        knot = &Active().CreateObject("Knot");
        // The string sits on a child object, so it can be hidden without switching the balloon
        // off.
        line = &Active().CreateObject("String", &obj.GetTransform()).Attach<LineRenderer>();
        balloon->Waypoint = waypoint;
        balloon->Player = player;
        balloon->EndPoint = end;
        balloon->BasePoint = knot;
        balloon->Line = line;
        balloon->Speed = 3;
    }
    SceneObject *waypoint, *player, *end, *knot;
    Balloon* balloon;
    LineRenderer* line;
};

TEST_F(BalloonStepTest, AConnectedBalloonTurnsFromItsRotationTowardsAboveTheCharacterThenTiltsBack) {
    struct Case {
        Vec3 balloonAt, playerAt;
    };
    const Case cases[] = {
        {{0, 10, 0}, {0, 0, 0}},  // straight above: faces down
        {{3, 8, -2}, {0, 0, 5}},  // off to one side and behind
        {{0, 4, -6}, {0, 0, 0}},  // level with the facing point, behind it
        {{-2, 3, 1}, {1, 0, 0}},  // below the facing point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balloonAt.x << " " << c.balloonAt.y << " " << c.balloonAt.z);
        balloon->GetTransform().SetPosition(c.balloonAt);
        // An arbitrary start: with a full turn the outcome must not depend on it.
        balloon->GetTransform().SetRotation(Quat::Euler(20, 40, 10));
        player->GetTransform().SetPosition(c.playerAt);
        // Step time x RotationSpeed = 1: the turn goes all the way to the look rotation.
        balloon->RotationSpeed = 1 / Time::FixedDeltaTime();
        balloon->OnStep();
        // The step ends by tilting the balloon back 75 degrees about its own right axis. Turning
        // by the same angle the other way undoes this and leaves the plain look rotation.
        const Quat turned = balloon->GetTransform().Rotation() * Quat::AngleAxis(75, Vec3::Right());
        const Vec3 facing = turned * Vec3::Forward();
        // The balloon looks at a point 4 above the character. In the first case that is (0,4,0) -
        // (0,10,0) = (0,-6,0), straight down.
        const Vec3 wanted = c.playerAt + Vec3(0, 4, 0) - c.balloonAt;
        // Both vectors have length 1, so a dot product of 1 means they point the same way.
        EXPECT_NEAR(Vec3::Dot(facing, wanted * (1 / wanted.Length())), 1, 1e-4f);
        // The look keeps the balloon upright: its right side stays level.
        EXPECT_NEAR((turned * Vec3::Right()).y, 0, 1e-4f);

        // A slow turn moves only part of the way.
        balloon->GetTransform().SetRotation(Quat::Identity());
        balloon->RotationSpeed = 10;  // factor 0.2
        balloon->OnStep();
        // The positions are unchanged, so the full turn found above is still the goal. The tilt is
        // applied whole after the partial turn; blending it in as well would give a different
        // rotation.
        const Quat expected =
            Quat::Slerp(Quat::Identity(), turned, 0.2f) * Quat::AngleAxis(-75, Vec3::Right());
        EXPECT_NEAR(Quat::Angle(balloon->GetTransform().Rotation(), expected), 0, 0.05f);
    }
}

TEST_F(BalloonStepTest, TheStringRunsFromTheKnotToWhereTheStringsMeetAndHidesOnRelease) {
    knot->GetTransform().SetPosition({1, 9, 2});
    end->GetTransform().SetPosition({0, 3, 0});
    balloon->OnStep();
    // The string starts 0.1 above the knot, 9 + 0.1 = 9.1, and ends 0.4 below the end point, 3 -
    // 0.4 = 2.6.
    EXPECT_EQ(line->GetPosition(0), Vec3(1, 9.1f, 2));
    EXPECT_EQ(line->GetPosition(1), Vec3(0, 2.6f, 0));
    EXPECT_TRUE(line->Object().LiveSelf());
    // Clearing the flag is enough: the next step hides the string, with no controller involved.
    balloon->ConnectedToPlayer = false;
    balloon->OnStep();
    EXPECT_FALSE(line->Object().LiveSelf());
}

class BalloonPullTest : public CharacterScenario {};

TEST_F(BalloonPullTest, EveryConnectedBalloonIsPulledTowardsAPointBelowTheWaypoint) {
    Balloon& b = *cluster->ConnectedBalloons.front();
    const Vec3 waypoint = cluster->BallonWaypoint->GetTransform().Position();
    const Vec3 at = b.GetTransform().Position();
    // Called by hand, so the velocity can be read before the physics moves the balloon away from
    // the position taken above.
    b.OnStep();
    // The pull is proportional to the distance from a point one unit back along z from the
    // waypoint: at Speed 3, a balloon 2 units away moves at 6, and it slows down as it arrives.
    const Vec3 expected = (waypoint - Vec3(0, 0, 1) - at) * b.Speed;
    EXPECT_NEAR(Vec3::Distance(b.rb->Velocity(), expected), 0, 1e-4f);

    // Walking on, the cluster follows the character and gathers near the point.
    mgr->BeginLevel();
    RunGameSeconds(2);
    // Worked out again, because the waypoint has moved on with the character.
    const Vec3 target = cluster->BallonWaypoint->GetTransform().Position() - Vec3(0, 0, 1);
    for (const Ref<Balloon>& balloon : cluster->ConnectedBalloons)
        EXPECT_LT(Vec3::Distance(balloon->GetTransform().Position(), target), 4.0f);
}

TEST(BalloonColour, TheIndexIsRandomForTheClusterAndTheLevelsForTheCourse) {
    struct Case {
        int levelTotal, colours, index;
    };
    // The index is the level total wrapped into the number of colours: 9 and 16 both leave 2 of 7.
    // Negative totals wrap upwards, since C++ gives -15 % 7 = -1, which is no valid index; adding
    // 7 makes it 6.
    const Case cases[] = {{9, 7, 2}, {0, 7, 0}, {16, 7, 2}, {5, 1, 0}, {-1, 7, 6}, {-15, 7, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(BalloonMaterialRandomizer::ColorIndex(false, c.levelTotal, c.colours), c.index)
            << "level " << c.levelTotal << " of " << c.colours << " colours";
    // A fixed seed makes the draws the same in every run, so the check that all seven colours turn
    // up can't fail by chance.
    Random::Seed(7);
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        // The level total of 9 would give 2 every time under the course rule; seeing all seven
        // indices shows that it is ignored for the cluster.
        const int index = BalloonMaterialRandomizer::ColorIndex(true, 9, 7);
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 7);
        seen.insert(index);
    }
    EXPECT_EQ(seen.size(), 7u);
}

TEST_F(BalloonPullTest, BeforeItsFirstFrameABalloonWritesItsColourIntoBaseColor) {
    const std::vector<Rgba>& colours = Const::Colors().BalloonColors;
    ASSERT_EQ(colours.size(), 7u);
    for (const Ref<Balloon>& b : cluster->ConnectedBalloons) {
        const MeshRenderer& look = *b->Find<MeshRenderer>();
        // The colour is an override on the balloon's own renderer, which lets balloons with one
        // shared material differ.
        ASSERT_TRUE(look.HasOverride("_BaseColor"));
        EXPECT_NE(std::find(colours.begin(), colours.end(), look.GetColor("_BaseColor")), colours.end());
        // The shared material is never written: every balloon shares it.
        if (look.SharedMaterial() != nullptr) {
            EXPECT_EQ(look.SharedMaterial()->baseColor, Rgba(1, 1, 1, 1));
        }
    }
    // A course balloon in stored level 9 takes colour 2.
    Storage::LevelTotal.SetValue(9);
    // Made outside the cluster, so it follows the course rule: 9 % 7 = 2. The level is stored
    // before the balloon is made, and the frame gives it the chance to write its colour.
    SceneObject& course = Active().Make(BalloonTemplate());
    engine->RunFrames(1);
    EXPECT_EQ(course.Find<MeshRenderer>()->GetColor("_BaseColor"), colours[2]);
}

}  // namespace
