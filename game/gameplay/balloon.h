#pragma once
// One balloon of the cluster: pulled every physics step towards a point above the character,
// turned to face it, and tied to it by a drawn string. Once released it flies up and forward.

#include "platform/physics/rigid_body.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

class BalloonController;
class BalloonMaterialRandomizer;

class Balloon : public Component {
  public:
    /// The object tagged "RopeEnd": where all balloon strings meet.
    Ref<SceneObject> EndPoint;
    /// The object tagged "BalloonWaypoint".
    Ref<SceneObject> Waypoint;
    /// The character's object.
    Ref<SceneObject> Player;
    /// The balloon's knot, where its string starts (authored child).
    Ref<SceneObject> BasePoint;
    /// Set by the controller that created the balloon; none for the main balloon.
    Ref<BalloonController> Controller;
    /// The balloon's body, looked up at creation.
    Ref<RigidBody> rb;
    /// The balloon's string (authored, on a child object).
    Ref<LineRenderer> Line;
    /// Pull gain while connected, flight speed after release (authored).
    float Speed = 0;
    /// How fast the balloon turns to face the character (authored).
    float RotationSpeed = 0;
    /// False once the balloon is released.
    bool ConnectedToPlayer = true;
    /// Where the string ends instead of EndPoint, at StringEndOffset (world units) from it: set by
    /// a look that gathers the strings elsewhere. None: the string ends under EndPoint.
    Ref<SceneObject> StringEnd;
    Vec3 StringEndOffset{};
    /// The balloon's colour component, looked up at creation.
    Ref<BalloonMaterialRandomizer> balloonMaterialRandomizer;

    /// Looks up the body and the colour component; subscribes to GMgr.OnLevelLoaded.
    void OnCreate() override;
    /// Looks up Waypoint, Player and EndPoint.
    void OnReady() override;
    void OnDestroy() override;
    /// Connected: pulled towards the waypoint less (0, 0, 1), turned towards the point 4 units
    /// above the character, string tied from the knot to where the strings meet (its ends follow
    /// them). Released: flies along (0, 1, 1) x Speed, string hidden.
    void OnStep() override;
    /// A spiked pole pops the balloon, whether it collides or enters the balloon's volume.
    void OnHit(const Collision& collision) override;
    void OnVolumeEnter(Collider& other) override;

    /// Hides the string (its object is deactivated).
    void HideString();
    /// The velocity the pull gives this step: towards the waypoint less (0, 0, 1), x Speed;
    /// zero without a waypoint.
    Vec3 PullVelocity() const;
    /// The radius of the balloon's sphere, scaled: how far apart the bunch keeps it.
    float SpreadRadius() const { return spreadRadius; }

  private:
    void OnLevelLoaded();
    void FindReferences();
    void HitBy(SceneObject& other);

    float spreadRadius = 0.5f;
};
