/*
 * Makes working obstacles and triggers out of objects already placed. A builder attaches the
 * gameplay component and, where the kind needs one, a volume collider; kinds with a look of their
 * own then get it from a Dress function, and the returned parts are stored in the component's
 * fields. Except for the glass wall, sizes are left to the object's scale.
 */
#include "content/course/obstacle_builders.h"

#include <memory>
#include <string>

#include "content/look/course_look.h"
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
constexpr float FRAGMENT_MASS = 0.2f;

// The box is one unit and grows with the object's scale: a scale of (4, 2, 1) gives a volume 4
// wide, 2 high and 1 deep.
void TriggerBox(SceneObject& obj) {
    obj.Attach<BoxCollider>(Vec3::One()).SetIsVolume(true);
}

}  // namespace

void BuildDeathZone(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    obj.Attach<DeathZone>();
    DressDeathZone(obj);
}

void BuildFan(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    ObstacleGround& fan = obj.Attach<ObstacleGround>();
    fan.FanObject = &DressFan(obj);
}

void BuildSpikedPole(SceneObject& obj, const LevelObject& data) {
    obj.Attach<CapsuleCollider>(0.5f, 1.0f).SetIsVolume(true);
    DressSpikedPole(obj);
    obj.Attach<SpikedPoleObstacle>().MovementEnabled = data.Flag("MovementEnabled");
}

void BuildJumpPad(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    JumpPadObstacle& pad = obj.Attach<JumpPadObstacle>();
    // The rise comes from the component, so the look and the motion share one figure.
    const JumpPadLook look = DressJumpPad(obj, JumpPadObstacle::PLATFORM_RISE);
    pad.JumpPlatform = look.platform;
    pad.Spring = look.spring;
    pad.SpringStretch = look.springStretch;
}

void BuildGlassWall(SceneObject& obj, const LevelObject& data) {
    // Read the size before the reset below, or it would be (1, 1, 1) for every wall.
    const Vec3 size = obj.GetTransform().LocalScale();
    obj.GetTransform().SetLocalScale(Vec3::One());
    obj.Attach<BoxCollider>(size).SetIsVolume(true);
    GlassTrigger& glass = obj.Attach<GlassTrigger>();
    glass.Force = static_cast<float>(data.Number("Force"));

    const GlassLook look = DressGlassWall(obj, size, static_cast<int>(data.Integer("fragmentColumns")),
                                          static_cast<int>(data.Integer("fragmentRows")));
    glass.FullGlass = look.pane;
    for (SceneObject* fragment : look.fragments) {
        fragment->Attach<BoxCollider>(Vec3::One());
        fragment->Attach<RigidBody>().SetMass(FRAGMENT_MASS);
        glass.GlassFragments.push_back(fragment);
    }

    SceneObject& waypoint = obj.GetScene().CreateObject("Waypoint", &obj.GetTransform());
    // The offset is added in world axes and ignores the wall's rotation: a wall at (0, 0, 50) with
    // Waypoint (0, 5, 20) puts it at (0, 5, 70).
    waypoint.GetTransform().SetPosition(obj.GetTransform().Position() + data.Vector("Waypoint"));
    glass.Waypoint = &waypoint;
}

void BuildBigFallTrigger(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    obj.Attach<BigFallTrigger>();
}

void BuildSpeedTrigger(SceneObject& obj, const LevelObject&) {
    TriggerBox(obj);
    obj.Attach<SpeedTrigger>();
}

void BuildSceneryHider(SceneObject& obj, const LevelObject&) {
    obj.Attach<ObstacleHider>();
}

GroundObstacleMgr& BuildGroundObstacleMgr(Scene& scene) {
    GroundObstacleMgr& mgr = scene.CreateObject("GroundObstacleMgr").Attach<GroundObstacleMgr>();
    mgr.Delay = FAN_DELAY;
    return mgr;
}
