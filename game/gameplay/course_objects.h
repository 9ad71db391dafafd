#pragma once
// The course objects the character and its balloons recognise by their presence alone: a loose
// balloon to pick up, a spiked pole that pops balloons and ends the level, a jump pad that
// launches the character. Their own motion and looks belong to the course; here is what the
// character and the cluster read of them.

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

/// A loose balloon hanging in the course; the balloon controller takes it once.
class BalloonCollectible : public Component {
  public:
    /// Set by the balloon controller when it takes the balloon.
    bool alreadyCollected = false;

    /// Starts the swing of the pivot (the parent transform), 10 to -10 degrees about z and back.
    void OnReady() override;
    /// Stops the pivot's tweens.
    void OnDestroy() override;

  private:
    Ref<SceneObject> swingPivot;
};

/// A spiked pole: a balloon that touches it pops, a character that touches it loses the level.
class SpikedPoleObstacle : public Component {
  public:
    /// Half the width the pole sweeps (a moving pole sweeps the character's lane).
    float movementWidth = 0;
    /// The pole's position at start.
    Vec3 startPos{};
    bool MovementEnabled = true;

    /// A moving pole sweeps from x = -movementWidth to +movementWidth and back, 2 s each way.
    void OnReady() override;
    void OnDestroy() override;
};

/// A jump pad: the character that enters it is launched up and forward.
class JumpPadObstacle : public Component {
  public:
    Ref<SceneObject> JumpPlatform;
    Ref<SceneObject> Spring;
    /// How far JumpPlatform rises at each entry, in its parent's units.
    static constexpr float PLATFORM_RISE = 2;
    /// What each entry adds to Spring's z scale: the builder fits it to its spring, so the coils
    /// reach the risen platform (a spring of scale 1 stretched by 95 would stand as a pillar).
    float SpringStretch = 1;

    /// The character entering springs the pad, every time: once however many of its colliders
    /// come in, again only after all of them have left.
    void OnVolumeEnter(Collider& other) override;
    void OnVolumeExit(Collider& other) override;

  private:
    int characterColliders = 0;
};
