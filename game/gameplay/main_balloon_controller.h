#pragma once
// The large main balloon above the character and the simulated rope between them. It is
// decoration and the rope's anchor; it is not counted in the cluster.

#include "game/gameplay/balloon.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

class MainBalloonController : public Component {
  public:
    /// The two ends of the rope (authored; no code moves them).
    Ref<SceneObject> RopeStart;
    Ref<SceneObject> RopeEnd;
    /// The rope's object: a mesh renderer, and the rope simulation among its children.
    Ref<SceneObject> Rope;
    /// The main balloon.
    Ref<Balloon> MainBalloon;

    /// Subscribes to GMgr.OnBeforeLevelLoaded and GMgr.OnLevelLoaded.
    void OnCreate() override;
    void OnDestroy() override;

    /// Hides the main balloon and the rope (it flies off as the level is lost).
    void DropBalloon();
    /// Hides the rope and the main balloon with a pop.
    void DestroyBalloon();
    /// Lays the rope at rest between its ends.
    void ResetRope();

  private:
    void OnBeforeLevelLoaded();
    void OnLevelLoaded();
    void SetRopeShown(bool shown);
};
