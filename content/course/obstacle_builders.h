#pragma once
// Builders of the level kinds that hurt the character or change its flight. Each adds its components and
// colliders to an object the caller has already placed (position, rotation and scale from the file).

class Scene;
class SceneObject;
class GroundObstacleMgr;
struct LevelObject;

/// "death_zone": a trigger volume filling the object's box.
void BuildDeathZone(SceneObject& obj, const LevelObject& data);
/// "fan": the air column over a spinning fan; touching it drains balloons.
void BuildFan(SceneObject& obj, const LevelObject& data);
/// "spiked_pole": a pole with a trigger volume, sweeping the lane unless MovementEnabled is false.
void BuildSpikedPole(SceneObject& obj, const LevelObject& data);
/// "jump_pad": a pad with its platform and spring.
void BuildJumpPad(SceneObject& obj, const LevelObject& data);
/// "glass_wall": a pane of the object's size split into fragmentColumns x fragmentRows bodies,
/// and the waypoint (Waypoint, relative to the wall). The object's own scale is taken into the
/// sizes, so the fragments' bodies are never under a stretched parent.
void BuildGlassWall(SceneObject& obj, const LevelObject& data);
/// "big_fall_trigger" and "speed_trigger": trigger volumes filling the object's box.
void BuildBigFallTrigger(SceneObject& obj, const LevelObject& data);
void BuildSpeedTrigger(SceneObject& obj, const LevelObject& data);
/// "scenery_hider": fades the renderers of its children (its blocks).
void BuildSceneryHider(SceneObject& obj, const LevelObject& data);

/// The main scene's ground-fan counter ("GroundObstacleMgr"), with its authored Delay.
GroundObstacleMgr& BuildGroundObstacleMgr(Scene& scene);
