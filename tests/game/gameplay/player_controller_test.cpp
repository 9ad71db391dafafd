#include "game/gameplay/player_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "character_fixture.h"
#include "game/autoplay/autoplay_pilot.h"
#include "game/gameplay/controls.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/course_triggers.h"
#include "game/gameplay/flight_model.h"
#include "platform/device/screen.h"

namespace {

constexpr float kDt = Time::FixedDeltaTime();
constexpr float LANE = 8;  // the fixture's lane: -4 .. 4

// The movement alone: a character without a body (so a step moves its transform at once), a
// ground sensor, a cluster without balloons and controls whose flags the test sets.
class MovementTest : public GameScenario {
  protected:
    MovementTest() {
        Screen::SetSize(1080, 1920);
        controls = &Active().CreateObject("Controls").Attach<Controls>();
        controls->InputLocked = true;
        dialogs = &Active().CreateObject("Dialogs").Attach<FakeOpenDialogs>();
        SceneObject& character = Active().CreateObject("Player");
        ground = &Active().CreateObject("Sensor", &character.GetTransform()).Attach<GroundChecker>();
        player = &character.Attach<PlayerController>();
        player->GroundChecker = ground;
        player->ClampingWidth = 4;
        player->SpeedMultiplier = LANE / kDt;  // a drag across the screen crosses the lane
        player->ForwardSpeed = 8;
        player->ForwardSpeedInAir = 14;
        player->fallingAcceleration = 1;
        player->MovementEnabled = true;
        cluster = &character.Attach<BalloonController>();
        waypoint = &Active().CreateObject("Waypoint");
        cluster->BallonWaypoint = waypoint;
        engine->RunFrames(1);
    }
    ~MovementTest() override { Screen::ResetForTest(); }

    /// Puts the mouse at window x (the touch position follows it in the next frame).
    void MouseAt(float x) {
        script->MoveTo(x, 900);
        const bool moving = player->MovementEnabled;
        player->MovementEnabled = false;  // no steps meanwhile
        engine->RunFrames(1);
        player->MovementEnabled = moving;
    }
    Vec3 Step() {
        const Vec3 before = player->GetTransform().Position();
        player->OnStep();
        return player->GetTransform().Position() - before;
    }

    Controls* controls = nullptr;
    FakeOpenDialogs* dialogs = nullptr;
    GroundChecker* ground = nullptr;
    PlayerController* player = nullptr;
    BalloonController* cluster = nullptr;
    SceneObject* waypoint = nullptr;
};

TEST_F(MovementTest, OnlyADragUnderWaySteersAndEveryStepRemembersTheTouch) {
    struct Case {
        const char* name;
        bool dragging, down, up, dialogOpen;
        float expectedDx;
    };
    // From x = 500 to 600 since the last step: 100 of the screen's 1,080 pixels of the lane.
    const Case cases[] = {
        {"a drag under way", true, false, false, false, 100.0f / 1080 * LANE},
        {"the step a touch begins", true, true, false, false, 0},
        {"the step a touch ends", true, false, true, false, 0},
        {"a dialog is open", true, false, false, true, 0},
        {"no touch", false, false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->GetTransform().SetPosition({0, 0, 0});
        player->prevTouchPos = {500, 1020, 0};
        player->touchPos = {1, 2, 0};
        MouseAt(600);
        controls->IsDragging = c.dragging;
        controls->TouchDown = c.down;
        controls->TouchUp = c.up;
        dialogs->open = c.dialogOpen;
        EXPECT_NEAR(Step().x, c.expectedDx, 1e-6f);
        EXPECT_FLOAT_EQ(player->prevTouchPos.x, 600);
        if (c.expectedDx != 0) {
            EXPECT_FLOAT_EQ(player->touchPos.x, 600);
        }
        if (c.up) {
            EXPECT_FLOAT_EQ(player->touchPos.x, 500);  // back to where the last step saw it
        }
        // A second step in the same frame sees no new drag.
        EXPECT_FLOAT_EQ(Step().x, 0);
    }
}

// The drag counts in shares of the screen's width: the same gesture crosses the same share of
// the lane in a small window, a phone's render and a large screen.
TEST_F(MovementTest, ADragAcrossTheWholeScreenCrossesTheWholeLaneAtAnySize) {
    controls->IsDragging = true;
    for (const auto& [width, height] : {std::pair{1080, 1920}, {360, 640}, {2160, 3840}, {171, 304}}) {
        SCOPED_TRACE(testing::Message() << width << " x " << height);
        Screen::SetSize(width, height);
        player->GetTransform().SetPosition({-4, 0, 0});
        player->prevTouchPos = {0, 0, 0};
        MouseAt(static_cast<float>(width));
        Step();
        EXPECT_NEAR(player->GetTransform().Position().x, 4, 1e-4f);
        // A quarter of the width back: a quarter of the lane.
        MouseAt(static_cast<float>(width) * 0.75f);
        Step();
        EXPECT_NEAR(player->GetTransform().Position().x, 2, 1e-4f);
    }
}

TEST_F(MovementTest, ADragPastTheLaneEdgeStopsExactlyAtTheEdge) {
    controls->IsDragging = true;
    for (float edge : {4.0f, -4.0f}) {
        player->GetTransform().SetPosition({edge * 0.9f, 0, 0});
        player->prevTouchPos = {540, 0, 0};
        MouseAt(edge > 0 ? 1079 : 0);
        Step();
        EXPECT_EQ(player->GetTransform().Position().x, edge);
    }
}

TEST_F(MovementTest, OnTheGroundTheCharacterWalksAndIsPressedDown) {
    ground->IsGrounded = true;
    cluster->BalloonCount = 100;  // lift plays no part on the ground
    const Vec3 d = Step();
    EXPECT_FLOAT_EQ(d.z, 8 * kDt);
    EXPECT_FLOAT_EQ(d.y, -2 * kDt);
    EXPECT_EQ(waypoint->GetTransform().Position(), player->GetTransform().Position() + Vec3(0, 10, 1));
}

TEST_F(MovementTest, InTheAirTheBalloonsLiftTimesTheRampAndTheFallMultiplierSetTheVerticalSpeed) {
    struct Case {
        float lift;
        int balloons;
        float ramp, multiplier;
        float lifted;  // the lift speed, units per second
        float speed;   // the vertical speed
    };
    const Case cases[] = {
        {0.5f, 30, 1, 1, 0, 0},                  // 30 balloons of 0.5 just carry the character
        {0.5f, 0, 1, 1, -15, -15},               // without balloons it falls at the base speed
        {0.5f, 0, 0.4f, 2, -15, -12},            // ... times the ramp and the big-fall multiplier
        {0.5f, 4, -0.3f, 1, -13, 3.9f},          // right after take-off too few balloons first rise
        {1.0f, 16, 1, 1, 0.9063f, 0.9063f},      // a small climb is about the plain lift (1)
        {1.0f, 20, -0.3f, 1, 3.1606f, -0.9482f}, // enough balloons first dip; 5 eases to 3.16
        {0.1f, 1200, 1, 1, 5, 5},                // hundreds climb no faster than 5 a second
        {0.1f, 1200, 1, 2, 5, 10},               // ... but a big fall doubles that too
    };
    ground->IsGrounded = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.balloons << " balloons of " << c.lift << " at ramp " << c.ramp);
        cluster->BalloonLift = c.lift;
        cluster->BalloonCount = c.balloons;
        player->fallingAcceleration = c.ramp;
        player->fallingSpeedMultiplier = c.multiplier;
        const Vec3 d = Step();
        EXPECT_NEAR(d.y / kDt, c.speed, 1e-3f);
        EXPECT_NEAR(d.z / kDt, 14, 1e-3f);
        EXPECT_NEAR(player->activeGravity, c.lifted, 1e-3f);
    }
}

TEST_F(MovementTest, NoClimbGoesAboveTheCeiling) {
    ground->IsGrounded = false;
    cluster->BalloonLift = 0.1f;
    cluster->BalloonCount = 600;
    player->Ceiling = 10;
    player->GetTransform().SetPosition({0, 9.95f, 0});
    Step();
    EXPECT_FLOAT_EQ(player->GetTransform().Position().y, 10);
    Step();
    EXPECT_FLOAT_EQ(player->GetTransform().Position().y, 10);
    // Thrown above it (a jump pad), the character is back at the ceiling in the next step.
    player->GetTransform().SetPosition({0, 14, 0});
    Step();
    EXPECT_FLOAT_EQ(player->GetTransform().Position().y, 10);
    // Sinking from it is the lift's as always.
    cluster->BalloonCount = 100;
    EXPECT_NEAR(Step().y / kDt, -5, 1e-3f);
}

// The autoplay predicts the character's next step with the movement the game steps it with:
// for every state here its prediction is where the step puts the character.
TEST_F(MovementTest, TheAutoplaysPredictionOfAStepIsTheStep) {
    struct Case {
        const char* name;
        bool grounded;
        int balloons;
        float ramp, fall, air, ceiling;
        Vec3 at;
    };
    const float none = FlightModel::NO_CEILING;
    const Case cases[] = {
        {"walking", true, 152, 1, 1, 14, none, {0, 0, 3}},
        {"floating level", false, 150, 1, 1, 14, none, {1, 6, 40}},
        {"a gentle climb", false, 162, 1, 1, 14, none, {0, 6, 40}},
        {"just taken off", false, 162, -0.3f, 1, 14, none, {0, 0.1f, 40}},
        {"half way up the ramp", false, 140, 0.45f, 1, 14, none, {-2, 3, 80}},
        {"sinking in a big fall", false, 120, 1, 1.7f, 14, none, {0, 12, 300}},
        {"boosted", false, 160, 1, 1, 38, none, {0, 9, 320}},
        {"a multiplied cluster", false, 600, 1, 1, 14, none, {0, 15, 200}},
        {"at the ceiling", false, 600, 1, 1, 14, 22, {0, 21.99f, 350}},
        {"no balloons", false, 0, 1, 1, 14, none, {0, 5, 90}},
    };
    cluster->BalloonLift = 0.1f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ground->IsGrounded = c.grounded;
        cluster->BalloonCount = c.balloons;
        player->fallingAcceleration = c.ramp;
        player->fallingSpeedMultiplier = c.fall;
        player->ForwardSpeedInAir = c.air;
        player->Ceiling = c.ceiling;
        player->GetTransform().SetPosition(c.at);

        PilotView view;
        view.position = c.at;
        view.balloons = c.balloons;
        view.lift = cluster->BalloonLift;
        view.grounded = c.grounded;
        view.ramp = c.ramp;
        view.fallMultiplier = c.fall;
        view.airSpeed = c.air;
        view.groundSpeed = player->ForwardSpeed;
        view.halfWidth = player->ClampingWidth;
        view.ceiling = c.ceiling;
        const Vec3 predicted = AutoplayPilot::PredictStep(view, kDt);

        Step();
        const Vec3 stepped = player->GetTransform().Position();
        EXPECT_NEAR(predicted.x, stepped.x, 1e-5f);
        EXPECT_NEAR(predicted.z, stepped.z, 1e-4f);
        // On the ground the game presses the character into the ground, which holds it; the
        // prediction keeps it on top.
        EXPECT_NEAR(predicted.y, c.grounded ? c.at.y : stepped.y, 1e-4f);
    }
}

TEST_F(MovementTest, NothingMovesWhileMovementIsDisabled) {
    player->MovementEnabled = false;
    controls->IsDragging = true;
    player->prevTouchPos = {0, 0, 0};
    MouseAt(600);
    EXPECT_EQ(Step(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(player->prevTouchPos.x, 0);
    // Carried by something else meanwhile (a glass wall), the character keeps its balloons.
    player->GetTransform().SetPosition({1, 6, 40});
    Step();
    EXPECT_EQ(waypoint->GetTransform().Position(), Vec3(1, 16, 41));
}

// The rest runs in a headless level with the character built by the game's content.
class PlayerTest : public CharacterScenario {
  protected:
    /// A course object of kind T with a box volume, far down the course at z: the test hands
    /// the character its contacts itself.
    template <class T>
    Collider& ObstacleAt(const char* name, float z) {
        SceneObject& o = Active().CreateObject(name);
        o.GetTransform().SetPosition({0, 0, z});
        o.Attach<T>();
        return o.Attach<BoxCollider>();
    }
};

TEST_F(PlayerTest, ALevelLoadPutsTheCharacterBackAtTheOriginWaitingAndIdle) {
    mgr->BeginLevel();
    RunGameSeconds(1);
    Poses().SetFlag("Dance", true);
    Poses().SetFlag("SadIdle", true);
    controller->ForwardSpeedInAir = 30;
    controller->fallingSpeedMultiplier = 2;  // a big fall still on when the level ended
    ASSERT_GT(PlayerPosition().z, 1);
    mgr->OnFail(0);  // a load follows the end of a level

    Reload();
    EXPECT_EQ(PlayerPosition(), Vec3(0, 0, 0));
    EXPECT_EQ(Poses().GetTransform().Position(), Vec3(0, 0, 0));
    EXPECT_EQ(cluster->BallonWaypoint->GetTransform().Position(), Vec3(0, 10, 1));
    EXPECT_FLOAT_EQ(controller->ForwardSpeedInAir, 14);
    EXPECT_FLOAT_EQ(controller->fallingSpeedMultiplier, 1) << "the next level has no big fall of its own";
    EXPECT_TRUE(Poses().Flag("Grounded"));
    EXPECT_TRUE(Poses().Flag("Idle"));
    for (const char* off : {"Dance", "FallingBackwards", "SadIdle", "Falling"})
        EXPECT_FALSE(Poses().Flag(off));
    EXPECT_FLOAT_EQ(Poses().LayerBlend(1), 0);
    EXPECT_FALSE(controller->MovementEnabled);
    EXPECT_TRUE(controller->rb->IsKinematic());
    // Waiting: frames go by and the character stays put.
    RunGameSeconds(0.5);
    EXPECT_EQ(PlayerPosition(), Vec3(0, 0, 0));
}

TEST_F(PlayerTest, BeginMovesTheCharacterAndTheEndOfTheLevelStopsIt) {
    mgr->BeginLevel();
    EXPECT_TRUE(controller->MovementEnabled);
    EXPECT_FALSE(controller->rb->IsKinematic());
    EXPECT_FALSE(Poses().Flag("Idle"));
    RunGameSeconds(1);
    EXPECT_NEAR(PlayerPosition().z, 8, 0.5f);  // walking at ForwardSpeed on the ground

    mgr->OnWin(0, true);
    EXPECT_FALSE(controller->MovementEnabled);
    EXPECT_TRUE(controller->rb->IsKinematic());
    EXPECT_TRUE(Poses().Flag("Dance"));
    EXPECT_TRUE(Poses().Flag("Grounded"));
    const Vec3 stopped = PlayerPosition();
    RunGameSeconds(0.5);
    EXPECT_EQ(PlayerPosition(), stopped);
}

// The press that starts a level is no drag: the character stays in the middle of the lane
// whatever the last touch a step saw (the last level's, or none), as long as the finger rests.
TEST_F(PlayerTest, ThePressThatBeginsTheLevelDoesNotSteer) {
    Active().CreateObject("Controls").Attach<Controls>();
    controller->prevTouchPos = {40, 0, 0};  // where the last level's finger was let go
    script->Press(static_cast<float>(Screen::Width()) * 0.9f, static_cast<float>(Screen::Height()) * 0.6f);
    engine->RunFrames(2);
    mgr->BeginLevel();
    RunGameSeconds(0.5);
    ASSERT_TRUE(controller->MovementEnabled);
    EXPECT_GT(PlayerPosition().z, 1);
    EXPECT_NEAR(PlayerPosition().x, 0, 1e-4f);
}

TEST_F(PlayerTest, LeavingTheGroundStartsTheRampAndOnlyLandingAfterAirTimePlaysTheEffects) {
    mgr->BeginLevel();
    RunGameSeconds(0.2);
    ASSERT_TRUE(controller->GroundChecker->IsGrounded);
    EXPECT_EQ(Presets(HapticPreset::MediumImpact), 0u);  // the load's OnGrounded found it grounded already

    // The ground ends at z = 20: at 8 units a second the character walks off after 2.5 s.
    ASSERT_TRUE(engine->RunUntil([&] { return !controller->GroundChecker->IsGrounded; }, 1000));
    EXPECT_FALSE(Poses().Flag("Grounded"));
    EXPECT_FLOAT_EQ(Poses().LayerBlend(1), 0.4f);
    EXPECT_EQ(Presets(HapticPreset::LightImpact), 1u);
    // The ramp starts from -0.3 (its first frame has already moved it on a little).
    EXPECT_LT(controller->fallingAcceleration, -0.2f);
    RunGameSeconds(1.3);
    EXPECT_FLOAT_EQ(controller->fallingAcceleration, 1);
    // Ten balloons of 1.6 lift by 1 unit a second, eased to 0.91, once the ramp is done.
    const float y = PlayerPosition().y;
    RunGameSeconds(1);
    EXPECT_NEAR(PlayerPosition().y - y, 0.906f, 0.05f);
    EXPECT_NEAR(controller->activeGravity, 0.906f, 1e-3f);

    // A landing after air time: smoke, sound and a medium haptic, once.
    for (int i = 0; i < 9; ++i) cluster->DropBalloon();  // one balloon left: it sinks
    ASSERT_TRUE(engine->RunUntil([&] { return PlayerPosition().y < -10; }, 2000));
    ASSERT_TRUE(mgr->GameRunning);
    SceneObject& floor = Active().CreateObject("Floor");
    floor.SetTag("Ground");
    floor.Attach<BoxCollider>(Vec3{20, 1, 2000});
    const Vec3 at = PlayerPosition();
    floor.GetTransform().SetPosition({0, at.y - 1.2f, at.z});
    ASSERT_EQ(EffectsPlaying("SmokeExplosionPool"), 0);
    ASSERT_TRUE(engine->RunUntil([&] { return controller->GroundChecker->IsGrounded; }, 100));
    EXPECT_EQ(Presets(HapticPreset::MediumImpact), 1u);
    EXPECT_EQ(EffectsPlaying("SmokeExplosionPool"), 1);
    EXPECT_TRUE(Poses().Flag("Grounded"));
    EXPECT_FLOAT_EQ(Poses().LayerBlend(1), 0);
}

TEST_F(PlayerTest, ASpikedPoleFailsTheLevelOnlyWhileItRunsAndAJumpPadAlwaysLaunches) {
    Collider& poleCollider = ObstacleAt<SpikedPoleObstacle>("Pole", 500);
    Collider& padCollider = ObstacleAt<JumpPadObstacle>("Pad", 600);
    mgr->BeginLevel();
    engine->RunFrames(1);
    const size_t heavy = HeavyImpacts();

    controller->OnVolumeEnter(poleCollider);
    EXPECT_FALSE(mgr->GameRunning);
    EXPECT_TRUE(Poses().Flag("FallingBackwards"));
    EXPECT_EQ(camera->extraOffset, Vec3(0, 0, -4.5f));
    EXPECT_EQ(HeavyImpacts(), heavy + 2);  // the failure's and the hit's
    RunGameSeconds(0.5);
    EXPECT_NEAR(Poses().GetTransform().LocalPosition().z, -2, 1e-4f);
    RunGameSeconds(1.6);
    EXPECT_EQ(journal, (Journal{"failed"}));  // the fail dialog 2 s after the hit

    // The level has ended: another pole changes nothing, a jump pad still launches.
    controller->OnVolumeEnter(poleCollider);
    EXPECT_EQ(camera->extraOffset, Vec3(0, 0, -4.5f));
    EXPECT_EQ(HeavyImpacts(), heavy + 2);
    const Vec3 before = PlayerPosition();
    controller->OnVolumeEnter(padCollider);
    EXPECT_EQ(HeavyImpacts(), heavy + 3);
    RunGameSeconds(1.1);
    EXPECT_NEAR(PlayerPosition().y - before.y, 20, 1e-3f);
    EXPECT_NEAR(PlayerPosition().z - before.z, controller->ForwardSpeed, 1e-3f);
}

// The character meets a pad with its body and with its trigger volume, and every collider
// that comes in is told: one launch of 20 up as it comes in, another only once it has left.
TEST_F(PlayerTest, AJumpPadLaunchesOnceForBothCollidersOfTheCharacter) {
    Collider& padCollider = ObstacleAt<JumpPadObstacle>("Pad", 600);
    mgr->BeginLevel();
    engine->RunFrames(1);
    const size_t heavy = HeavyImpacts();
    const Vec3 before = PlayerPosition();
    controller->OnVolumeEnter(padCollider);
    controller->OnVolumeEnter(padCollider);
    EXPECT_EQ(HeavyImpacts(), heavy + 1);
    RunGameSeconds(1.1);
    EXPECT_NEAR(PlayerPosition().y - before.y, 20, 0.5f);  // and what the lift adds meanwhile

    controller->OnVolumeExit(padCollider);
    controller->OnVolumeEnter(padCollider);  // one collider still inside: no new entry
    EXPECT_EQ(HeavyImpacts(), heavy + 1);
    controller->OnVolumeExit(padCollider);
    controller->OnVolumeExit(padCollider);
    controller->OnVolumeEnter(padCollider);
    EXPECT_EQ(HeavyImpacts(), heavy + 2);
}

// The pad itself hears both colliders too: its platform springs up once per entry.
TEST_F(PlayerTest, AJumpPadSpringsItsPlatformOncePerEntryOfTheCharacter) {
    Collider& padCollider = ObstacleAt<JumpPadObstacle>("Pad", 600);
    auto& pad = *padCollider.Find<JumpPadObstacle>();
    SceneObject& platform = Active().CreateObject("Platform");
    pad.JumpPlatform = &platform;
    Collider& body = *controller->Find<Collider>();
    const float rest = platform.GetTransform().Position().y;
    for (const int entry : {1, 2}) {
        SCOPED_TRACE(entry);
        pad.OnVolumeEnter(body);
        pad.OnVolumeEnter(body);
        RunGameSeconds(0.6);
        EXPECT_NEAR(platform.GetTransform().Position().y - rest, 2.0f * static_cast<float>(entry), 1e-4f);
        pad.OnVolumeExit(body);
        pad.OnVolumeExit(body);
        pad.OnVolumeExit(body);  // an exit too many counts for nothing
    }
}

// The next level is made while the character still stands where the last one ended: a trigger
// of the new level there must not take it for the character arriving.
TEST_F(PlayerTest, ATriggerOfTheNextLevelWhereTheLastOneEndedIsNotSetOffByTheLoad) {
    SpeedTrigger* boost = nullptr;
    Template next("Next", [&](Scene& s) -> SceneObject& {
        SceneObject& root = s.CreateObject("Next");
        SceneObject& ground = s.CreateObject("Ground", &root.GetTransform());
        ground.SetTag("Ground");
        ground.GetTransform().SetPosition({0, -0.5f, 10});
        ground.Attach<BoxCollider>(Vec3{20, 1, 40});
        SceneObject& trigger = s.CreateObject("Boost", &root.GetTransform());
        trigger.GetTransform().SetPosition({0, 10, 60});
        boost = &trigger.Attach<SpeedTrigger>();
        trigger.Attach<BoxCollider>(Vec3{10, 30, 1}).SetIsVolume(true);
        return root;
    });
    loader->SetLevels({&next});
    mgr->BeginLevel();
    engine->RunFrames(1);
    mgr->OnFail(0);
    player->GetTransform().SetPosition({0, 2, 60});  // where the level ended
    engine->RunFrames(2);
    Reload();
    ASSERT_NE(boost, nullptr);
    EXPECT_FALSE(boost->used);
    EXPECT_FLOAT_EQ(controller->ForwardSpeedInAir, controller->DefaultSpeedInAir);
    EXPECT_EQ(PlayerPosition(), Vec3(0, 0, 0));
}

}  // namespace
