#include "content/course/obstacle_builders.h"

#include <memory>
#include <string>

#include "game/core/level_data.h"
#include "game/gameplay/course_objects.h"
#include "game/gameplay/course_triggers.h"
#include "game/gameplay/obstacles.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

namespace {
// A fan volume takes a balloon every half second it is touched.
constexpr float FAN_DELAY = 0.5f;
constexpr Rgba GLASS{0.75f, 0.9f, 1.0f, 0.35f};
constexpr float FRAGMENT_MASS = 0.2f;

void TriggerBox(SceneObject& obj) {
    obj.AddComponent<BoxCollider>(Vec3::One()).SetTrigger(true);
}

SceneObject& Part(SceneObject& parent, const char* name, MeshKind kind, Vec3 localPosition, Vec3 localScale) {
    SceneObject& part = parent.GetScene().CreateObject(name, &parent.GetTransform());
    part.GetTransform().SetLocalPosition(localPosition);
    part.GetTransform().SetLocalScale(localScale);
    part.AddComponent<MeshRenderer>().SetKind(kind);
    return part;
}
}  // namespace

void BuildDeathZone(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    obj.AddComponent<DeathZone>();
}

void BuildFan(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    ObstacleGround& fan = obj.AddComponent<ObstacleGround>();
    // The blades lie flat at the foot of the air column.
    fan.FanObject = &Part(obj, "Fan", MeshKind::Cylinder, {0, -0.45f, 0}, {0.9f, 0.05f, 0.9f});
}

void BuildSpikedPole(SceneObject& obj, const LevelObject& data) {
    obj.AddComponent<CapsuleCollider>(0.5f, 1.0f).SetTrigger(true);
    obj.AddComponent<MeshRenderer>().SetKind(MeshKind::Cylinder);
    obj.AddComponent<SpikedPoleObstacle>().MovementEnabled = data.Flag("MovementEnabled");
}

void BuildJumpPad(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    JumpPadObstacle& pad = obj.AddComponent<JumpPadObstacle>();
    pad.JumpPlatform = &Part(obj, "JumpPlatform", MeshKind::Box, {0, 0.3f, 0}, {1, 0.2f, 1});
    // The spring stands along its own z; springing stretches it along z.
    SceneObject& spring = Part(obj, "Spring", MeshKind::Cylinder, {0, -0.1f, 0}, {0.4f, 0.4f, 0.01f});
    spring.GetTransform().SetLocalEulerAngles({90, 0, 0});
    pad.Spring = &spring;
}

void BuildGlassWall(SceneObject& obj, const LevelObject& data) {
    const Vec3 size = obj.GetTransform().LocalScale();
    obj.GetTransform().SetLocalScale(Vec3::One());
    obj.AddComponent<BoxCollider>(size).SetTrigger(true);
    GlassTrigger& glass = obj.AddComponent<GlassTrigger>();
    glass.Force = static_cast<float>(data.Number("Force"));

    SceneObject& pane = Part(obj, "FullGlass", MeshKind::Box, {0, 0, 0}, size);
    pane.GetComponent<MeshRenderer>()->SetColor(MeshRenderer::BASE_COLOR, GLASS);
    glass.FullGlass = &pane;

    const int columns = static_cast<int>(data.Integer("fragmentColumns"));
    const int rows = static_cast<int>(data.Integer("fragmentRows"));
    const Vec3 piece{size.x / static_cast<float>(columns), size.y / static_cast<float>(rows), size.z};
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column) {
            const Vec3 at{-size.x / 2 + piece.x * (static_cast<float>(column) + 0.5f),
                          -size.y / 2 + piece.y * (static_cast<float>(row) + 0.5f), 0};
            SceneObject& fragment = Part(obj, ("Fragment " + std::to_string(row * columns + column)).c_str(),
                                         MeshKind::Box, at, piece);
            fragment.GetComponent<MeshRenderer>()->SetColor(MeshRenderer::BASE_COLOR, GLASS);
            fragment.AddComponent<BoxCollider>(Vec3::One());
            fragment.AddComponent<RigidBody>().SetMass(FRAGMENT_MASS);
            fragment.SetActive(false);
            glass.GlassFragments.push_back(&fragment);
        }

    SceneObject& waypoint = obj.GetScene().CreateObject("Waypoint", &obj.GetTransform());
    waypoint.GetTransform().SetPosition(obj.GetTransform().Position() + data.Vector("Waypoint"));
    glass.Waypoint = &waypoint;
}

void BuildBigFallTrigger(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    obj.AddComponent<BigFallTrigger>();
}

void BuildSpeedTrigger(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    obj.AddComponent<SpeedTrigger>();
}

void BuildSceneryHider(SceneObject& obj, const LevelObject&) {
    obj.AddComponent<ObstacleHider>();
}

GroundObstacleMgr& BuildGroundObstacleMgr(Scene& scene) {
    GroundObstacleMgr& mgr = scene.CreateObject("GroundObstacleMgr").AddComponent<GroundObstacleMgr>();
    mgr.Delay = FAN_DELAY;
    return mgr;
}
