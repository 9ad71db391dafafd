/*
 * Builds small scenes of trigger volumes and bodies, steps them, and compares the lines their
 * ContactLog components write into one shared journal with the lines expected. Each listening side
 * of an overlap logs its own line, so an enter or exit heard by both makes two. Where a later
 * event is judged, the enters are stepped in first and the journal is cleared, so that only new
 * lines count. The looping tests destroy their objects after each round and expect the world to
 * hold no Bullet objects before the next.
 */
#include "physics_fixture.h"

namespace {

// How the character gets through the volume, and which side is the trigger.
struct Crossing {
    const char* name;
    bool moveByTransform;     // else MoveKinematicTo
    bool characterIsTrigger;  // else the static box is the trigger
};

// WithParamInterface adds GetParam to the fixture; each Crossing runs with its own engine, world
// and journal.
class KinematicCrossing : public PhysicsTest, public ::testing::WithParamInterface<Crossing> {};

// Bullet never pairs a kinematic body with a static object on its own: the world must.
TEST_P(KinematicCrossing, ReportsOneEnterAndOneExitOnBothSides) {
    const Crossing c = GetParam();
    SceneObject& gate = Object("gate", {0, 3, 5});
    // Exactly one side is the trigger: the flag is negated here and passed on unchanged to the
    // hero below.
    gate.Attach<BoxCollider>(Vec3{2, 6, 2}).SetIsVolume(!c.characterIsTrigger);
    gate.Attach<ContactLog>(journal);
    SceneObject& hero = Object("hero", {0, 1, 0});
    hero.Attach<CapsuleCollider>(0.5f, 2.0f).SetIsVolume(c.characterIsTrigger);
    auto& body = hero.Attach<RigidBody>();
    body.SetKinematic(true);
    hero.Attach<ContactLog>(journal);

    // 14 units per second as a distance per step. With a fixed step of 0.02 s that is 0.28: the
    // capsule of radius 0.5 overlaps the box's z range of 4 to 6 from step 13 (z = 3.64) to step
    // 23 (z = 6.44), so step 18 (z = 5.04) is well inside and step 50 (z = 14) far past it.
    const float speed = 14 * Time::FixedDeltaTime();
    for (int i = 1; i <= 50; ++i) {
        // Computed from i rather than summed up, so rounding does not accumulate and the last
        // target is the speed * 50 checked at the end.
        const Vec3 next{0, 1, speed * static_cast<float>(i)};
        if (c.moveByTransform)
            hero.GetTransform().SetPosition(next);
        else
            body.MoveKinematicTo(next);
        Step();
        if (i == 18) {
            ASSERT_EQ(journal, (ContactJournal{"gate enter hero", "hero enter gate"}))
                << "in the volume at z=5";
        }
    }
    // The whole journal is compared, so an overlap that flickered on the way through would fail
    // here with extra lines.
    EXPECT_EQ(journal,
              (ContactJournal{"gate enter hero", "hero enter gate", "gate exit hero", "hero exit gate"}));
    EXPECT_NEAR(hero.GetTransform().Position().z, speed * 50, 1e-3f);
}

// The last argument turns each Crossing's name into the test's name; gtest wants these unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Physics, KinematicCrossing,
                         ::testing::Values(Crossing{"MoveKinematicTo", false, false},
                                           Crossing{"Transform", true, false},
                                           Crossing{"CharacterTrigger", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, DynamicBodyInVolumeEntersOnceAndStaysWhileInside) {
    TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
    Ball("ball", {0, 0, 0});
    // Without gravity the ball stays at the centre, so nine more steps of the same overlap must
    // add no line.
    Step(10);
    EXPECT_EQ(journal, (ContactJournal{"zone enter ball", "ball enter zone"}));
}

TEST_F(PhysicsTest, TwoStaticCollidersNeverMeet) {
    TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
    SceneObject& wall = Object("wall", {0, 0, 0});
    wall.Attach<BoxCollider>(Vec3{1, 1, 1});
    // The zone already has a log; with one on the wall too, a report to either side would show.
    wall.Attach<ContactLog>(journal);
    Step(3);
    EXPECT_TRUE(journal.empty());
}

// Leaving the world inside a volume ends the overlap with an exit: both sides hear it when the
// collider is switched off, only the one that stays when the object is destroyed.
TEST_F(PhysicsTest, LeavingTheWorldInsideAVolumeSendsTheExit) {
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas below cannot capture and get the scene and the
        // ball as arguments.
        void (*leave)(Scene&, SceneObject&);
        ContactJournal after;
    };
    // Disabling only the body leaves the ball a static collider, and two static colliders never
    // meet, so that case ends the overlap too.
    const Case cases[] = {
        {"collider disabled",
         [](Scene&, SceneObject& o) { o.Find<Collider>()->SetEnabled(false); },
         {"zone exit ball", "ball exit zone"}},
        {"object deactivated",
         [](Scene&, SceneObject& o) { o.SetLive(false); },
         {"zone exit ball", "ball exit zone"}},
        {"body disabled, collider left static",
         [](Scene&, SceneObject& o) { o.Find<RigidBody>()->SetEnabled(false); },
         {"zone exit ball", "ball exit zone"}},
        {"object destroyed", [](Scene& s, SceneObject& o) { s.Destroy(o); }, {"zone exit ball"}},
        {"object destroyed now", [](Scene& s, SceneObject& o) { s.DestroyNow(o); }, {"zone exit ball"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
        SceneObject& ball = Ball("ball", {0, 0, 0});
        // Turns empty when the ball is destroyed, which tells the cleanup below whether there is
        // still a ball to remove.
        Ref<SceneObject> ballRef = ball;
        Step();
        ASSERT_EQ(journal.size(), 2u);
        journal.clear();
        c.leave(scene, ball);
        Step(2);
        EXPECT_EQ(journal, c.after);
        journal.clear();
        // The journal is not cleared after this teardown, so a line written here would upset the
        // count of 2 the next case starts from.
        scene.DestroyNow(zone);
        if (ballRef) scene.DestroyNow(*ballRef);
        Step();
        EXPECT_EQ(world->BulletObjectCount(), 0);
    }
}

// A callback may tear down either side; later events of the same step must not reach freed
// colliders, and nothing is told twice.
class Spoiler : public Component {
  public:
    enum class Act { DestroyOther, DeactivateOther, DeactivateSelf, DisableOwnCollider, MoveOther };
    explicit Spoiler(Act a) : act(a) {}
    void OnVolumeEnter(Collider& other) override {
        switch (act) {
            case Act::DestroyOther:
                GetScene().DestroyNow(other.Object());
                break;
            case Act::DeactivateOther:
                other.Object().SetLive(false);
                break;
            case Act::DeactivateSelf:
                Object().SetLive(false);
                break;
            case Act::DisableOwnCollider:
                Find<Collider>()->SetEnabled(false);
                break;
            case Act::MoveOther:
                // The zone spans -2 to 2 on each axis, so x = 100 ends the overlap whichever side
                // is moved.
                other.GetTransform().SetPosition({100, 0, 0});
                break;
        }
    }
    Act act;
};

TEST_F(PhysicsTest, CallbacksThatTearDownEitherSideAreSafe) {
    using Act = Spoiler::Act;
    for (Act act : {Act::DestroyOther, Act::DeactivateOther, Act::DeactivateSelf, Act::DisableOwnCollider,
                    Act::MoveOther}) {
        SCOPED_TRACE(static_cast<int>(act));
        SceneObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
        zone.Attach<Spoiler>(act);
        // Three balls enter in one step: the first callback spoils the rest of the batch.
        Ref<SceneObject> balls[3] = {&Ball("a", {0, 0, 0}), &Ball("b", {0.5f, 0, 0}),
                                     &Ball("c", {-0.5f, 0, 0})};
        // The balls spoil as well, so the act can come from either side of a pair.
        for (auto& b : balls) b->Attach<Spoiler>(act);
        Step(3);
        // Every exit follows an enter of the same pair on the same side.
        int enters = 0;
        for (size_t i = 0; i < journal.size(); ++i) {
            const std::string& line = journal[i];
            if (line.find(" enter ") != std::string::npos) ++enters;
            if (auto at = line.find(" exit "); at != std::string::npos) {
                // " exit " is 6 characters long: "zone exit a" has it at 4 and becomes "zone enter
                // a", which must stand among the lines before line i.
                std::string enter = line.substr(0, at) + " enter " + line.substr(at + 6);
                EXPECT_NE(std::find(journal.begin(), journal.begin() + static_cast<long>(i), enter),
                          journal.begin() + static_cast<long>(i))
                    << line;
            }
        }
        // How many enters get through depends on the act, so just one is required; it also keeps
        // the exit check from passing on an empty journal.
        EXPECT_GE(enters, 1);
        for (auto& b : balls)
            if (b) scene.DestroyNow(*b);
        scene.DestroyNow(zone);
        journal.clear();
        Step();
        EXPECT_EQ(world->BulletObjectCount(), 0);
    }
}

TEST_F(PhysicsTest, TurningATriggerSolidEndsItsOverlaps) {
    SceneObject& zone = TriggerBox("zone", {0, 0, 0}, {4, 4, 4});
    Ball("ball", {0, 0, 0});
    Step();
    journal.clear();
    zone.Find<Collider>()->SetIsVolume(false);
    // There is no step in between: SetIsVolume has to send the exits itself before it returns.
    EXPECT_EQ(journal, (ContactJournal{"ball exit zone", "zone exit ball"}));
}

}  // namespace
