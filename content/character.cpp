#include "content/character.h"

#include "content/level_schema.h"
#include "content/look/balloon_strings.h"
#include "content/look/figure.h"
#include "content/look/palette.h"

#include "game/gameplay/balloon.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/balloon_material_randomizer.h"
#include "game/gameplay/ground_checker.h"
#include "game/gameplay/main_balloon_controller.h"
#include "game/gameplay/player_controller.h"
#include "game/screens/shop_dialog.h"
#include "platform/anim/pose_machine.h"
#include "platform/effects/rope.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/template.h"
#include "platform/time/time.h"

namespace {

// The course is about 14 units a second fast in the air; on the ground the character walks.
constexpr float FORWARD_SPEED = 8;
// The lane the courses are laid out for.
constexpr float CLAMPING_WIDTH = COURSE_LANE_HALF_WIDTH;
// A drag across the whole screen, whatever its size in pixels, carries the character across the
// whole lane: the gain is the lane's width per screen width, per second of step time.
constexpr float SPEED_MULTIPLIER = 2 * CLAMPING_WIDTH / Time::FixedDeltaTime();
// The starting cluster lifts the character gently (160 x 0.1 - 15 = 1, eased to 0.9 units a
// second): a player who keeps about the balloons he starts with climbs through the gates to a
// middle box. Each balloon more or less is 0.1 units a second, so the gates steer the height
// rather than throw it; a multiplied cluster climbs at most 5 units a second.
constexpr int STARTING_BALLOONS = 160;
constexpr float BALLOON_LIFT = 0.1f;
constexpr float BALLOON_SPEED = 3;
constexpr float BALLOON_ROTATION_SPEED = 5;
constexpr float BALLOON_RADIUS = 0.5f;
constexpr float MAIN_BALLOON_RADIUS = 1.0f;
constexpr Rgba MAIN_BALLOON_COLOR = Rgba::Hex(0xff3b58);
constexpr Rgba BALLOON_STRING{1, 1, 1, 0.85f};

MeshRenderer& MakeBalloonBody(SceneObject& obj, float radius) {
    RigidBody& body = obj.Attach<RigidBody>();
    body.SetGroup(BodyGroup::Cluster);
    body.SetUseGravity(false);
    body.SetCanSleep(false);
    // The balloon faces the character by its own rule; bumps only push it.
    body.SetConstraints(kFreezeRotation);
    obj.Attach<SphereCollider>(radius);
    MeshRenderer& look = obj.Attach<MeshRenderer>();
    look.SetKind(MeshKind::Sphere);
    look.SetSharedMaterial(SharedLookMaterials().balloon);
    obj.GetTransform().SetLocalScale(Vec3::One() * (radius * 2));
    return look;
}

SceneObject& BuildBalloon(Scene& scene) {
    SceneObject& obj = scene.CreateObject("Balloon");
    MakeBalloonBody(obj, BALLOON_RADIUS);
    obj.Attach<BalloonMaterialRandomizer>();
    Balloon& balloon = obj.Attach<Balloon>();
    balloon.Speed = BALLOON_SPEED;
    balloon.RotationSpeed = BALLOON_ROTATION_SPEED;
    SceneObject& knot = scene.CreateObject("Knot", &obj.GetTransform());
    knot.GetTransform().SetLocalPosition({0, -0.5f, 0});
    balloon.BasePoint = &knot;
    SceneObject& string = scene.CreateObject("String", &obj.GetTransform());
    LineRenderer& line = string.Attach<LineRenderer>();
    line.SetWidth(0.03f);
    line.SetColor(BALLOON_STRING);
    balloon.Line = &line;
    return obj;
}

void BuildPoses(PoseMachine& poses) {
    for (const char* name : {"Grounded", "Idle", "Dance", "FallingBackwards", "SadIdle", "Falling"})
        poses.AddFlag(name);
    for (const char* state : {"Idle", "Walk", "Hang", "Dance", "SadIdle", "FallingBackwards", "Falling"})
        poses.AddState(state);
    // Reactions first: any of them overrides walking and hanging.
    poses.AddTransition("*", "Falling", {{"Falling", true}}, 0.1f);
    poses.AddTransition("*", "FallingBackwards", {{"FallingBackwards", true}}, 0.1f);
    poses.AddTransition("*", "SadIdle", {{"SadIdle", true}}, 0.2f);
    poses.AddTransition("*", "Dance", {{"Dance", true}}, 0.2f);
    poses.AddTransition("*", "Idle", {{"Idle", true}, {"Dance", false}, {"SadIdle", false}}, 0.2f);
    poses.AddTransition("Idle", "Walk", {{"Idle", false}, {"Grounded", true}}, 0.2f);
    poses.AddTransition("Walk", "Hang", {{"Grounded", false}}, 0.2f);
    poses.AddTransition("Hang", "Walk", {{"Grounded", true}}, 0.2f);
    // The arms reach up to the strings while the character hangs in the air.
    const int air = poses.AddLayer("Air", 0);
    poses.AddState("ArmsUp", air);
}

}  // namespace

const Template& BalloonTemplate() {
    static const Template balloon("Balloon", BuildBalloon);
    return balloon;
}

SceneObject& BuildCharacter(Scene& scene) {
    SceneObject& waypoint = scene.CreateObject("BalloonWaypoint");
    waypoint.SetTag("BalloonWaypoint");
    waypoint.GetTransform().SetPosition({0, 10, 1});
    SceneObject& balloons = scene.CreateObject("Balloons");

    SceneObject& player = scene.CreateObject("Player");
    player.SetTag("Player");
    RigidBody& body = player.Attach<RigidBody>();
    body.SetKinematic(true);
    // The movement places the body every step; the platform's gravity would only fight it.
    body.SetUseGravity(false);
    body.SetConstraints(kFreezeRotation);
    player.Attach<CapsuleCollider>(0.5f, 2.0f).SetCenter({0, 1, 0});
    BoxCollider& volume = player.Attach<BoxCollider>(Vec3{1.6f, 2.4f, 1.6f});
    volume.SetCenter({0, 1, 0});
    volume.SetIsVolume(true);

    SceneObject& sensor = scene.CreateObject("GroundChecker", &player.GetTransform());
    GroundChecker& ground = sensor.Attach<GroundChecker>();
    SceneObject& model = scene.CreateObject("Model", &player.GetTransform());
    PoseMachine& poses = model.Attach<PoseMachine>();
    BuildPoses(poses);
    BuildFigure(model, poses);
    // The character wears the helmet the player selected.
    if (SceneObject* helmets = FigureHelmets(model)) helmets->Attach<SkinPreview_ActiveInactive>();
    SceneObject& ropeStart = scene.CreateObject("RopeStart", &player.GetTransform());
    ropeStart.GetTransform().SetLocalPosition({0, 2, 0});

    PlayerController& controller = player.Attach<PlayerController>();
    controller.GroundChecker = &ground;
    controller.Animator = &poses;
    controller.ForwardSpeed = FORWARD_SPEED;
    controller.ClampingWidth = CLAMPING_WIDTH;
    controller.SpeedMultiplier = SPEED_MULTIPLIER;
    controller.fallingAcceleration = 1;

    SceneObject& main = scene.CreateObject("MainBalloon");
    main.GetTransform().SetPosition({0, 10, 0});
    MakeBalloonBody(main, MAIN_BALLOON_RADIUS).SetColor(MeshRenderer::BASE_COLOR, MAIN_BALLOON_COLOR);
    Balloon& mainBalloon = main.Attach<Balloon>();
    mainBalloon.Speed = BALLOON_SPEED;
    mainBalloon.RotationSpeed = BALLOON_ROTATION_SPEED;
    SceneObject& ropeEnd = scene.CreateObject("RopeEnd", &main.GetTransform());
    ropeEnd.SetTag("RopeEnd");
    ropeEnd.GetTransform().SetLocalPosition({0, -0.5f, 0});

    SceneObject& ropeHolder = scene.CreateObject("MainBalloonController");
    MainBalloonController& mainController = ropeHolder.Attach<MainBalloonController>();
    SceneObject& rope = scene.CreateObject("Rope", &ropeHolder.GetTransform());
    // The switch the controller shows and hides the rope by; the rope itself is drawn as a band.
    MeshRenderer& ropeSwitch = rope.Attach<MeshRenderer>();
    ropeSwitch.SetKind(MeshKind::Cylinder);
    ropeSwitch.SetColor(MeshRenderer::BASE_COLOR, {1, 1, 1, 0});
    SceneObject& simulation = scene.CreateObject("RopeSimulation", &rope.GetTransform());
    Rope& chain = simulation.Attach<Rope>();
    chain.SetEnds(&ropeStart, &ropeEnd);
    chain.SetParticleCount(12);
    chain.SetLength(8);
    mainController.RopeStart = &ropeStart;
    mainController.RopeEnd = &ropeEnd;
    mainController.Rope = &rope;
    mainController.MainBalloon = &mainBalloon;

    BalloonController& cluster = player.Attach<BalloonController>();
    cluster.StartingBalloons = STARTING_BALLOONS;
    cluster.BalloonLift = BALLOON_LIFT;
    cluster.BallonWaypoint = &waypoint;
    cluster.BalloonTemplate = &BalloonTemplate();
    cluster.BalloonParent = &balloons;
    cluster.MainBalloon = &mainController;
    player.Attach<BunchStrings>().Model = &model;
    return player;
}
