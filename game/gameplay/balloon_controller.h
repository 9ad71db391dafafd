#pragma once
// The balloon cluster on the character: the list of balloons, their count (which sets the
// character's lift), creating, releasing and popping them, picking up loose balloons, and the
// failure of the level when the last one is gone. There is no upper limit on the count.
//
// BalloonCount always equals the length of ConnectedBalloons (oldest first): removals happen at
// once, and their visual end (a flight, a pop) is a delayed call on real time linked to the
// balloon, so a balloon destroyed meanwhile is never touched. The balloons are the physics
// world's crowd (their bodies are of BodyGroup::Cluster): it keeps them apart and meets them with
// the character, poles and volumes.

#include <vector>

#include "game/core/scene_singleton.h"
#include "game/gameplay/balloon.h"
#include "platform/routine/routine.h"
#include "platform/scene/template.h"

class MainBalloonController;

class BalloonController : public SceneSingleton<BalloonController> {
  public:
    BalloonController();

    /// Balloons the character starts every level with (authored).
    int StartingBalloons = 0;
    /// Always the length of ConnectedBalloons.
    int BalloonCount = 0;
    /// Lift of one balloon (0.1 unless authored).
    float BalloonLift = 0;
    /// The point the balloons are pulled to, tagged "BalloonWaypoint"; the character places it.
    Ref<SceneObject> BallonWaypoint;
    /// The balloon template: Balloon, a body, a collider, a renderer and a colour component, and
    /// a child with the string's line renderer. Must outlive the controller.
    const Template* BalloonTemplate = nullptr;
    /// Parent of the balloons created at level load.
    Ref<SceneObject> BalloonParent;
    /// The cluster in order of creation; the last entry is the newest. An entry reads as none
    /// once something outside the cluster destroyed its balloon; it still counts until removed.
    std::vector<Ref<Balloon>> ConnectedBalloons;
    /// The main balloon: new balloons appear at its position.
    Ref<MainBalloonController> MainBalloon;

    /// Registers the instance and subscribes to GMgr.OnLevelLoaded and GMgr.OnLevelFail.
    void OnCreate() override;
    /// A loose balloon entering the character's volume is picked up, once.
    void OnVolumeEnter(Collider& other) override;

    /// Adds one balloon at the main balloon's position + (0, 0, -1).
    void AddBalloon();
    /// Releases the newest balloon, which flies away and goes 3 s later (real time). Nothing on
    /// an empty cluster.
    void DropBalloon();
    /// Releases the newest balloon and pops it 0.25 s later (real time).
    void DropAndDestroyBalloon();
    /// Pops the balloon at once; the count changes only if it was still in the cluster.
    void DestroyBalloon(Balloon& balloon);
    /// Pops a balloon chosen at random. Nothing on an empty cluster.
    void DestroyBalloon();

    /// The level fails when the cluster is empty while the game runs.
    void CheckForFail();

  private:
    void OnLevelLoaded();
    void OnLevelFail();
    /// A balloon from the template, appended to the cluster; nullptr (logged) when the template
    /// is missing or has no Balloon.
    Balloon* CreateBalloon(Vec3 position, Transform* parent);
    /// Removes the newest balloon from the cluster and releases it; none when empty.
    Ref<Balloon> ReleaseNewest();
    /// Where new balloons appear: the main balloon, else the waypoint, else the character.
    Vec3 MainBalloonPosition() const;
    /// Draws the loose balloon into the main balloon over a second, then destroys it.
    Routine MoveIntoMainBalloon(Ref<SceneObject> loose);

    /// Tags the delayed calls that let a lost level's balloons go, so a load can stop them.
    char failRelease = 0;
};
