/*
 * Tests bodies, contacts and queries through scene objects in a physics world. A test places
 * objects with colliders and bodies, advances the world by fixed steps of 1/50 s, then reads
 * transforms, velocities or the journal of contact messages. Ordinary bodies live in Bullet, while
 * those in the Cluster group are simulated by the crowd, yet contacts and rays must treat both
 * alike. The raycast tests share a row of boxes and ask the world directly, without stepping it.
 */
#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

namespace {

TEST_F(PhysicsTest, DynamicBodiesFallAndKinematicOnesWaitUntilSwitched) {
    SceneObject& falling = Ball("falling", {0, 10, 0}, true);
    SceneObject& floating = Ball("floating", {5, 10, 0}, false);
    SceneObject& held = Ball("held", {10, 10, 0}, true);
    held.Find<RigidBody>()->SetKinematic(true);
    Step(25);
    // 25 steps of 1/50 s give a fall of about 1.23. The tolerance of 0.1 leaves room for the
    // difference between fixed steps and the exact formula.
    const float fall = 0.5f * 9.81f * 0.25f;  // half a second of free fall
    EXPECT_NEAR(falling.GetTransform().Position().y, 10 - fall, 0.1f);
    EXPECT_NEAR(falling.Find<RigidBody>()->Velocity().y, -9.81f * 0.5f, 0.1f);
    EXPECT_EQ(floating.GetTransform().Position(), (Vec3{5, 10, 0}));
    EXPECT_EQ(held.GetTransform().Position(), (Vec3{10, 10, 0}));
    held.Find<RigidBody>()->SetKinematic(false);
    Step(25);
    // The same distance as a fall from rest, so the time spent kinematic has built up no speed.
    EXPECT_NEAR(held.GetTransform().Position().y, 10 - fall, 0.1f);
}

TEST_F(PhysicsTest, MovingADynamicBodysTransformPlacesTheBody) {
    SceneObject& ball = Ball("ball", {0, 0, 0});
    ball.Find<RigidBody>()->SetVelocity({1, 0, 0});
    Step();
    ball.GetTransform().SetPosition({50, 0, 0});
    Step();
    // 50 plus one step at speed 1: the body keeps its velocity when it is moved, and its old
    // position does not overwrite the new one.
    EXPECT_NEAR(ball.GetTransform().Position().x, 50.02f, 1e-4f);
}

// A ball dropped on a floor hits it once; the hit reaches the collider's object and the
// object owning the body, with the normal pointing at the side told.
TEST_F(PhysicsTest, LandingReportsOneHitToBothSidesAndTheBodysOwner) {
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    floor.Attach<BoxCollider>(Vec3{10, 1, 10});
    auto& floorLog = floor.Attach<ContactLog>(journal);
    SceneObject& rig = Object("rig", {0, 2, 0});
    rig.Attach<RigidBody>();
    rig.Attach<ContactLog>(journal);
    // The collider sits on the child and the body on the parent, so one landing has to reach both
    // objects.
    SceneObject& shell = scene.CreateObject("shell", &rig.GetTransform());
    shell.Attach<SphereCollider>(0.5f);
    shell.Attach<ContactLog>(journal);
    Step(60);
    // The fall of 1.5 takes about 0.55 s of the 1.2 s simulated. The ball then rests on the floor,
    // and the unchanged journal shows that lasting contact is not reported again.
    EXPECT_EQ(journal, (ContactJournal{"shell hit floor", "rig hit floor", "floor hit shell"}));
    EXPECT_NEAR(rig.GetTransform().Position().y, 0.5f, 0.05f);
    EXPECT_LT(floorLog.lastHit.normal.y, -0.9f) << "from the ball towards the floor";
    EXPECT_TRUE(floorLog.lastHit.body);
}

TEST_F(PhysicsTest, LayersThatDoNotMeetPassThrough) {
    world->SetLayersMeet(1, 2, false);
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    floor.Attach<BoxCollider>(Vec3{10, 1, 10}).SetLayer(2);
    SceneObject& ball = Ball("ball", {0, 1, 0}, true);
    ball.Find<Collider>()->SetLayer(1);
    TriggerBox("zone", {0, 0, 0}, {4, 4, 4}).Find<Collider>()->SetLayer(2);
    Step(50);
    // A free fall of one second covers about 4.9, from y = 1 to about -3.9. The ball has then
    // passed through both the floor and the zone, and neither left a journal entry.
    EXPECT_LT(ball.GetTransform().Position().y, -3.5f);
    EXPECT_TRUE(journal.empty());
}

TEST_F(PhysicsTest, DestroyingAnObjectTakesItsBodyOutOfBullet) {
    SceneObject& a = Ball("a", {0, 0, 0});
    // Close enough to overlap the first ball, so that ball is destroyed while Bullet still holds a
    // contact between the two.
    Ball("b", {0.8f, 0, 0});
    Step();
    EXPECT_EQ(world->BulletObjectCount(), 2);
    EXPECT_GT(world->ContactManifoldCount(), 0);
    scene.Destroy(a);
    Step(3);
    EXPECT_EQ(world->BulletObjectCount(), 1);
    EXPECT_EQ(world->BodyCount(), 1);
}

TEST_F(PhysicsTest, AWorldGoingFirstLetsItsComponentsGo) {
    SceneObject& a = Ball("a", {0, 0, 0});
    // The world goes while the ball's components still live. They must notice it, because
    // destroying the object afterwards can no longer take them out of a world.
    world.reset();
    EXPECT_FALSE(a.Find<RigidBody>()->InWorld());
    scene.DestroyNow(a);
}

TEST_F(PhysicsTest, ExplosionPushesAwayWithLinearFalloffAndLift) {
    struct Case {
        Vec3 at;
        float upwards;
        Vec3 velocity;  // after one step of 1/50 s, mass 1
    };
    // A force of 100 acting for one step of 0.02 s on mass 1 gives a speed of 2. With a radius of
    // 4, the share left is 1 - distance / 4: half at 2, three quarters at 1.
    const float k = 100 * Time::FixedDeltaTime();
    const Case cases[] = {
        {{2, 0, 0}, 0, {k * 0.5f, 0, 0}},  // half way out: half the strength
        {{5, 0, 0}, 0, {0, 0, 0}},         // at the radius: nothing
        {{-1, 0, 0}, 0, {-k * 0.75f, 0, 0}},
        {{2, 0, 0}, 2, {k * 0.5f * 0.7071f, k * 0.5f * 0.7071f, 0}},  // centre taken 2 below: lifted
    };
    for (const Case& c : cases) {
        SceneObject& ball = Ball("ball", c.at);
        Step();
        // The last case lowers the centre only for the direction. The strength still follows the
        // true distance of 2, so the speed of 1 is split evenly between x and y as 0.7071 each.
        ball.Find<RigidBody>()->AddBlastPush(100, {0, 0, 0}, 4, c.upwards);
        // The push acts as a force during the next step, so the velocity is read only after it.
        Step();
        const Vec3 v = ball.Find<RigidBody>()->Velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-3f) << c.at.x;
        EXPECT_NEAR(v.y, c.velocity.y, 1e-3f) << c.at.x;
        // Removed at once, since a ball left behind would touch the one a later case puts at the
        // same place.
        scene.DestroyNow(ball);
    }
}

TEST_F(PhysicsTest, ClusterBodiesArePushedApartByTheCrowdAndReportNothingAmongThemselves) {
    SceneObject& a = Ball("a", {0, 0, 0});
    SceneObject& b = Ball("b", {0.6f, 0, 0});
    SceneObject& big = Ball("big", {-1.2f, 0, 0});
    // With radius 1, the big ball overlaps a by 0.3. They touch at a distance of 1.5, and a and b
    // touch at 1.
    big.Find<SphereCollider>()->SetRadius(1);
    for (SceneObject* o : {&a, &b, &big}) o->Find<RigidBody>()->SetGroup(BodyGroup::Cluster);
    Step(20);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(world->BulletObjectCount(), 0) << "cluster bodies are the crowd's, not Bullet's";
    // Pushed apart to about touching, not sent flying.
    EXPECT_NEAR(Vec3::Distance(a.GetTransform().Position(), b.GetTransform().Position()), 1.05f, 0.06f);
    EXPECT_NEAR(Vec3::Distance(a.GetTransform().Position(), big.GetTransform().Position()), 1.55f, 0.06f);
    // Being pushed apart must not leave the bodies with a lasting speed.
    for (SceneObject* o : {&a, &b, &big}) EXPECT_LT(o->Find<RigidBody>()->Velocity().Length(), 0.3f);
}

// The crowd still meets everything else: triggers, static and moving solids, rays.
TEST_F(PhysicsTest, ClusterBodiesMeetEverythingElse) {
    TriggerBox("zone", {3, 0, 0}, {1, 1, 1});
    Object("wall", {6, 0, 0}).Attach<BoxCollider>(Vec3{1, 4, 4});
    SceneObject& a = Ball("a", {0, 0, -2});
    SceneObject& b = Ball("b", {0.6f, 0, 0});
    SceneObject& c = Ball("c", {0, -3, -2});  // an ordinary body
    for (SceneObject* o : {&a, &b}) o->Find<RigidBody>()->SetGroup(BodyGroup::Cluster);
    RaycastHit hits[2];
    // Asked before any Step, so bodies must be found where they were placed. The crowd's a and
    // Bullet's c have to come back in one list, nearest first.
    ASSERT_EQ(world->Raycast({0, 10, -2}, {0, -1, 0}, 20, hits), 2);
    EXPECT_EQ(hits[0].collider->Object().Name(), "a");
    EXPECT_NEAR(hits[0].distance, 9.5f, 1e-4f);
    EXPECT_EQ(hits[0].body.Get(), a.Find<RigidBody>());
    EXPECT_NEAR(hits[0].normal.y, 1, 1e-4f);
    EXPECT_EQ(hits[1].collider->Object().Name(), "c");

    // b crosses the zone between x = 2.5 and 3.5 and meets the wall's face at 5.5, so it stops at
    // 5. It arrives after about 0.9 s of the 1.2 s and then stays pressed against the wall.
    b.Find<RigidBody>()->SetVelocity({5, 0, 0});
    c.Find<RigidBody>()->SetVelocity({0, 5, 0});
    Step(60);
    // Only the presence of each line is checked, since the order between separate contacts is not
    // part of the rule.
    for (const char* line :
         {"zone enter b", "b enter zone", "zone exit b", "b exit zone", "b hit wall", "c hit a", "a hit c"})
        EXPECT_NE(std::find(journal.begin(), journal.end(), line), journal.end()) << line;
    EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string("b hit wall")), 1) << "one hit per touch";
    EXPECT_NEAR(b.GetTransform().Position().x, 5, 0.02f) << "stopped by the wall";
    EXPECT_GT(a.GetTransform().Position().y, 0.5f) << "pushed up by c";
    // Of equal mass, c gives a its share of its speed and slows down for it.
    EXPECT_LT(c.Find<RigidBody>()->Velocity().y, 4.0f);
}

class RaycastTest : public PhysicsTest {
  protected:
    void SetUp() override {
        // Boxes 1 wide at x = 2 (plain), 4 (trigger), 6 (layer 3), 8 (plain, a body).
        Object("near", {2, 0, 0}).Attach<BoxCollider>();
        Object("trigger", {4, 0, 0}).Attach<BoxCollider>().SetIsVolume(true);
        Object("layered", {6, 0, 0}).Attach<BoxCollider>().SetLayer(3);
        SceneObject& far = Object("far", {8, 0, 0});
        far.Attach<BoxCollider>();
        // Kinematic, so the box has a body but stays at x = 8.
        far.Attach<RigidBody>().SetKinematic(true);
    }
};

TEST_F(RaycastTest, NearestFirstWithinTheBufferMaskAndTriggerChoice) {
    struct Case {
        int buffer;
        uint32_t mask;
        TriggerHits triggers;
        float reach;
        std::vector<std::string> names;
    };
    // A full buffer keeps the nearest hits, not the first ones found. A reach of 5 ends before the
    // layered box, whose face is at 5.5.
    const Case cases[] = {
        {8, kAllLayers, TriggerHits::Ignore, 100, {"near", "layered", "far"}},
        {8, kAllLayers, TriggerHits::Include, 100, {"near", "trigger", "layered", "far"}},
        {2, kAllLayers, TriggerHits::Include, 100, {"near", "trigger"}},
        {8, ~(1u << 3), TriggerHits::Ignore, 100, {"near", "far"}},
        {8, kAllLayers, TriggerHits::Ignore, 5, {"near"}},
        {0, kAllLayers, TriggerHits::Ignore, 100, {}},
    };
    for (const Case& c : cases) {
        // One slot more than the world is told about. It must stay empty, which shows that the
        // buffer's size is respected even when it is 0.
        std::vector<RaycastHit> hits(static_cast<size_t>(c.buffer) + 1);
        // The direction has length 3, yet reach and distance count in world units: the near box's
        // face is hit at 1.5.
        const int n = world->Raycast({0, 0, 0}, {3, 0, 0}, c.reach,
                                     {hits.data(), static_cast<size_t>(c.buffer)}, c.mask, c.triggers);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(hits[static_cast<size_t>(i)].collider->Object().Name());
        EXPECT_EQ(names, c.names) << c.buffer << " " << c.mask;
        EXPECT_FALSE(hits[static_cast<size_t>(c.buffer)].collider) << "nothing written past the buffer";
        if (n > 0) {
            EXPECT_NEAR(hits[0].distance, 1.5f, 1e-4f);
            EXPECT_NEAR(hits[0].normal.x, -1, 1e-4f);
        }
    }
}

TEST_F(RaycastTest, PointQueryFindsTheFrontmostShapeUnderThePoint) {
    SceneObject& behind = Object("behind", {2, 0, 5});
    behind.Attach<BoxCollider>(Vec3{3, 3, 1});
    const Vec3 view{0, 0, 1};
    // The point lies within both the near box and the larger one behind it, so the order along the
    // view decides.
    Collider* c = world->ColliderAtPoint({2.4f, 0.4f, 0}, view);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Object().Name(), "near");
    // Outside the near box but inside the larger one. Its z of 40 is far past both, so the depth
    // of the point must not matter.
    c = world->ColliderAtPoint({3.2f, 1.2f, 40}, view);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Object().Name(), "behind");
    EXPECT_EQ(world->ColliderAtPoint({2, 5, 0}, view), nullptr);
    // A moved static collider is found where it now is.
    behind.GetTransform().SetPosition({20, 0, 5});
    // No Step runs after the move, so the query itself has to take the new transform into account.
    EXPECT_EQ(world->ColliderAtPoint({20, 0, 0}, view), behind.Find<Collider>());
}

}  // namespace
