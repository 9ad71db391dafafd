// Colliders and bodies follow what their transforms say before each step and each query, and
// what did not move is left alone.
#include <functional>
#include <string>

#include "physics_fixture.h"

namespace {

// The first solid collider a ray from x = 0 along +x meets at height y, or none.
struct RayHit {
    std::string name;
    float distance = -1;
};
RayHit CastAlongX(PhysicsWorld& world, float y = 0) {
    RaycastHit hit;
    if (world.Raycast({0, y, 0}, {1, 0, 0}, 100, {&hit, 1}) == 0) return {};
    return {hit.collider->Object().Name(), hit.distance};
}

TEST_F(PhysicsTest, AStaticColliderBelowAMovedParentIsFoundWhereItNowIs) {
    SceneObject& rig = Object("rig", {10, 0, 0});
    SceneObject& part = scene.CreateObject("part", &rig.GetTransform());
    part.Attach<BoxCollider>();  // a unit box, static
    Step();
    EXPECT_NEAR(CastAlongX(*world).distance, 9.5f, 1e-4f);
    rig.GetTransform().SetPosition({20, 0, 0});
    EXPECT_NEAR(CastAlongX(*world).distance, 19.5f, 1e-4f) << "a query sees the move";
    rig.GetTransform().SetPosition({30, 0, 0});
    Step();
    EXPECT_NEAR(CastAlongX(*world).distance, 29.5f, 1e-4f) << "so does the step";
    rig.GetTransform().SetLocalEulerAngles({0, 0, 90});
    part.GetTransform().SetLocalPosition({0, 3, 0});  // turned with its parent: now at y = 0, x - 3
    EXPECT_NEAR(CastAlongX(*world).distance, 26.5f, 1e-4f);
}

// A collider's size follows the world scale of its object, whoever set it, on static
// colliders, triggers and the parts of bodies alike.
TEST_F(PhysicsTest, AScaledObjectsColliderGrowsWithIt) {
    struct Case {
        const char* what;
        std::function<SceneObject&(SceneObject& parent)> build;  // the collider's object, at x = 10
        float before, after;  // the ray's distance at scale 1 and at scale 3 of the parent
    };
    const Case cases[] = {
        {"static box",
         [&](SceneObject& p) -> SceneObject& {
             SceneObject& o = scene.CreateObject("box", &p.GetTransform());
             o.Attach<BoxCollider>(Vec3{2, 2, 2});
             return o;
         },
         9, 7},
        {"static sphere with a centre",
         [&](SceneObject& p) -> SceneObject& {
             SceneObject& o = scene.CreateObject("sphere", &p.GetTransform());
             o.Attach<SphereCollider>(0.5f).SetCenter({0.5f, 0, 0});  // to 11.5 at scale 3
             return o;
         },
         10, 10},
        {"kinematic body's own shape",
         [&](SceneObject& p) -> SceneObject& {
             p.Attach<BoxCollider>(Vec3{2, 2, 2});
             p.Attach<RigidBody>().SetKinematic(true);
             return p;
         },
         9, 7},
        {"part below a floating body",
         [&](SceneObject& p) -> SceneObject& {
             p.Attach<RigidBody>().SetUseGravity(false);
             SceneObject& o = scene.CreateObject("part", &p.GetTransform());
             o.GetTransform().SetLocalPosition({-1, 0, 0});  // to x = 7 at scale 3
             o.Attach<SphereCollider>(0.5f);
             return o;
         },
         8.5f, 5.5f},
    };
    for (const Case& c : cases) {
        SceneObject& parent = Object("parent", {10, 0, 0});
        SceneObject& shaped = c.build(parent);
        Step();
        EXPECT_NEAR(CastAlongX(*world).distance, c.before, 1e-3f) << c.what;
        parent.GetTransform().SetLocalScale({3, 3, 3});
        EXPECT_NEAR(CastAlongX(*world).distance, c.after, 1e-3f) << c.what << ", seen by a query";
        Step();
        EXPECT_NEAR(CastAlongX(*world).distance, c.after, 1e-3f) << c.what << ", after a step";
        EXPECT_EQ(CastAlongX(*world).name, shaped.Name()) << c.what;
        scene.DestroyNow(parent);
    }
}

TEST_F(PhysicsTest, ATriggerGrowsIntoWhatItDidNotReach) {
    TriggerBox("zone", {0, 0, 0}, {1, 1, 1});
    SceneObject& ball = Ball("ball", {2, 0, 0});
    ball.Find<RigidBody>()->SetKinematic(true);
    Step(2);
    EXPECT_TRUE(journal.empty());
    Transform& zone = scene.Find("zone")->GetTransform();
    zone.SetLocalScale({4, 4, 4});
    Step(2);
    EXPECT_EQ(journal, (ContactJournal{"zone enter ball", "ball enter zone"}));
    // Pulsing while the ball stays inside is one stay, not a string of new enters.
    for (float s : {3.5f, 4.0f, 3.3f, 4.5f, 3.5f}) {
        zone.SetLocalScale({s, s, s});
        Step();
    }
    EXPECT_EQ(journal.size(), 2u);
    zone.SetLocalScale({1, 1, 1});
    Step(2);
    EXPECT_EQ(journal,
              (ContactJournal{"zone enter ball", "ball enter zone", "zone exit ball", "ball exit zone"}))
        << "shrunk away from the ball";
}

// Several colliders on one body make one compound: each part is found and reported as itself,
// they fall together, and a part moved inside the body takes its shape along.
TEST_F(PhysicsTest, SeveralCollidersOnOneBodyActAsOneAndFollowTheirParts) {
    SceneObject& rig = Object("rig", {0, 3, 0});
    auto& body = rig.Attach<RigidBody>();
    auto part = [&](const std::string& name, Vec3 at) -> SceneObject& {
        SceneObject& o = scene.CreateObject(name, &rig.GetTransform());
        o.GetTransform().SetLocalPosition(at);
        o.Attach<SphereCollider>(0.5f);
        o.Attach<ContactLog>(journal);
        return o;
    };
    SceneObject& left = part("left", {-1, 0, 0});
    part("right", {1, 0, 0});
    rig.Attach<BoxCollider>(Vec3{0.2f, 0.2f, 0.2f}).SetCenter({0, 1, 0});  // a mast, off-centre
    SceneObject& floor = Object("floor", {0, -0.5f, 0});
    floor.Attach<BoxCollider>(Vec3{20, 1, 20});

    for (const char* name : {"left", "right"}) {
        const float x = std::string(name) == "left" ? -1.0f : 1.0f;
        RaycastHit hit;
        ASSERT_EQ(world->Raycast({x, 10, 0}, {0, -1, 0}, 20, {&hit, 1}), 1) << name;
        EXPECT_EQ(hit.collider->Object().Name(), name);
        EXPECT_EQ(hit.body.Get(), &body) << name;
        EXPECT_NEAR(hit.distance, 6.5f, 1e-3f) << name;
    }
    RaycastHit mast;
    ASSERT_EQ(world->Raycast({0, 10, 0}, {0, -1, 0}, 20, {&mast, 1}), 1);
    EXPECT_EQ(mast.collider.Get(), rig.Find<BoxCollider>());
    EXPECT_NEAR(mast.distance, 5.9f, 0.01f);

    Step(100);
    EXPECT_NEAR(rig.GetTransform().Position().y, 0.5f, 0.05f) << "rests on both spheres";
    EXPECT_NEAR(left.GetTransform().Position().x, -1, 0.05f);
    EXPECT_EQ(world->BodyCount(), 1);
    ContactJournal leftHits;
    for (const std::string& line : journal)
        if (line.rfind("left", 0) == 0) leftHits.push_back(line);
    EXPECT_EQ(leftHits, (ContactJournal{"left hit floor"})) << "one hit per part, as itself";

    left.GetTransform().SetLocalPosition({-4, 0, 0});
    RaycastHit moved;
    ASSERT_EQ(world->Raycast({-4, 10, 0}, {0, -1, 0}, 20, {&moved, 1}), 1);
    EXPECT_EQ(moved.collider->Object().Name(), "left") << "the part's shape went with it";
    EXPECT_EQ(world->Raycast({-1, 10, 0}, {0, -1, 0}, 9.5f, {&moved, 1}), 0);
}

// What did not move since the last step is not handed to Bullet again.
TEST_F(PhysicsTest, OnlyWhatMovedIsPushedBeforeAStep) {
    SceneObject& level = Object("level");
    for (int i = 0; i < 20; ++i) {
        SceneObject& wall = scene.CreateObject("wall", &level.GetTransform());
        wall.GetTransform().SetPosition({float(i) * 3, 0, 0});
        wall.Attach<BoxCollider>();
    }
    SceneObject& gate = TriggerBox("gate", {0, 10, 0}, {1, 1, 1});
    SceneObject& lift = Object("lift", {0, -10, 0});
    lift.Attach<BoxCollider>();
    auto& liftBody = lift.Attach<RigidBody>();
    liftBody.SetKinematic(true);
    Step(2);
    struct Case {
        const char* what;
        std::function<void()> act;
        uint64_t pushed;  // in the step after the act
    };
    const Case cases[] = {
        {"nothing", [] {}, 0},
        {"the same position again",
         [&] {
             gate.GetTransform().SetPosition({0, 10, 0});
         },
         0},
        {"one wall",
         [&] {
             level.GetTransform().GetChild(3)->SetLocalPosition({9, 1, 0});
         },
         1},
        {"the trigger",
         [&] {
             gate.GetTransform().SetPosition({0, 11, 0});
         },
         1},
        {"the level, walls and all",
         [&] {
             level.GetTransform().SetPosition({0, 0, 1});
         },
         20},
        {"the kinematic body by its transform",
         [&] {
             lift.GetTransform().SetPosition({0, -9, 0});
         },
         1},
        {"the kinematic body by a move",
         [&] {
             liftBody.MoveKinematicTo({0, -8, 0});
         },
         1},
        {"nothing after the move", [] {}, 0},
    };
    for (const Case& c : cases) {
        c.act();
        const uint64_t before = world->PosesPushed();
        Step();
        EXPECT_EQ(world->PosesPushed() - before, c.pushed) << c.what;
    }
    EXPECT_EQ(lift.GetTransform().Position(), (Vec3{0, -8, 0}));
}

}  // namespace
