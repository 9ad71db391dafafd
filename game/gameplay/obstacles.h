#pragma once
// Obstacles of the course: death zones, ground fans with the counter that drains the cluster
// while they are touched, and glass walls. Spiked poles and jump pads are declared in
// course_objects.h (the character and the cluster test for them); their motion is here.

#include <vector>

#include "game/core/scene_singleton.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

class Collider;

/// Ends the level when the character falls in while the game runs.
class DeathZone : public Component {
  public:
    void OnVolumeEnter(Collider& other) override;
};

/// Counts the occupied ground-fan volumes and takes one balloon every Delay seconds while any
/// is occupied. One per game, in the main scene.
class GroundObstacleMgr : public SceneSingleton<GroundObstacleMgr> {
  public:
    /// Seconds between two balloon losses (authored).
    float Delay = 0;
    /// How many fan volumes are occupied now (one per collider inside one).
    int TouchedObstacles = 0;
    /// Seconds accumulated while touching; kept when the fans are left.
    float timer = 0;

    /// Registers the instance and subscribes to GMgr.OnLevelLoaded.
    void OnCreate() override;
    void OnDestroy() override;
    /// At most one balloon per frame while TouchedObstacles > 0.
    void OnFrame() override;

  private:
    void OnLevelLoaded();
};

/// A ground fan: its volume feeds GroundObstacleMgr; FanObject spins.
class ObstacleGround : public Component {
  public:
    Ref<SceneObject> FanObject;

    /// FanObject turns +360 degrees about y every 0.75 s, forever.
    void OnReady() override;
    void OnDestroy() override;
    void OnVolumeEnter(Collider& other) override;
    void OnVolumeExit(Collider& other) override;
};

/// A glass wall: the character that enters is carried to Waypoint as the pane shatters.
class GlassTrigger : public Component {
  public:
    /// Where the character is carried (its y and z).
    Ref<SceneObject> Waypoint;
    /// The intact pane.
    Ref<SceneObject> FullGlass;
    /// Each with a rigid body; inactive until the pane breaks.
    std::vector<Ref<SceneObject>> GlassFragments;
    /// Explosion force on each fragment (authored).
    float Force = 0;

    static constexpr float EXPLOSION_RADIUS = 300;
    static constexpr float UPWARDS_MODIFIER = 3;

    /// Every entry of the character: movement off, carried to the waypoint over 1 s, the pane
    /// shattered from 50 units behind the character with a random spin on each fragment. Once
    /// however many of the character's colliders come in, again only after all of them have left.
    void OnVolumeEnter(Collider& other) override;
    void OnVolumeExit(Collider& other) override;
    /// Breaks the pane without the character: the force from the waypoint, no spin.
    void Push();

  private:
    /// The pane off and every fragment on, each pushed from centre; with spin when asked.
    void Shatter(Vec3 centre, bool spin);
    int characterColliders = 0;
};
