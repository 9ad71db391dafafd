#pragma once
// Triggers that change the character's flight (a faster fall, a faster air speed), and the
// hider that fades scenery the camera is about to pass through.

#include <vector>

#include "platform/core/vec.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/component.h"

class Collider;

/// The first entry of the character ramps its fallingSpeedMultiplier from 1 to 2 over 1.5 s;
/// every landing sets the multiplier back to 1.
class BigFallTrigger : public Component {
  public:
    bool used = false;

    /// Subscribes OnGround to GroundChecker.OnGrounded.
    void OnCreate() override;
    void OnDestroy() override;
    void OnVolumeEnter(Collider& other) override;
    void OnGround();
};

/// The first entry of the character ramps its ForwardSpeedInAir from DefaultSpeedInAir to 45
/// over 3.5 s, linear; the ramp ends with the level.
class SpeedTrigger : public Component {
  public:
    static constexpr float BOOSTED_SPEED_IN_AIR = 45;
    static constexpr float BOOST_SECONDS = 3.5f;
    bool used = false;

    void OnVolumeEnter(Collider& other) override;
};

/// Fades its object's renderers out over FadeDuration once the main camera comes within
/// ActivationOffset of it while the game runs; back to their own colours at every level begin.
class ObstacleHider : public Component {
  public:
    static constexpr float ActivationOffset = 6;
    static constexpr float FadeDuration = 0.3f;

    /// Each renderer's own "_BaseColor", as read before the first frame; written back whole on
    /// every change.
    std::vector<Rgba> propBlocks;
    /// The active renderers of the object and its children, in hierarchy order.
    std::vector<Ref<MeshRenderer>> renderers;
    /// Seconds of fading so far; never reset.
    float timer = 0;
    /// The first renderer's own colour, and the same with alpha 0 (each renderer fades from its
    /// own colour to the same with alpha 0).
    Rgba defaultColor{};
    Rgba fadedColor{};

    /// Collects the renderers and subscribes OnStart to GMgr.OnLevelBegin.
    void OnReady() override;
    void OnDestroy() override;
    void OnFrame() override;
    /// The level begins: every renderer shows its own colour, opaque as built.
    void OnStart();

  private:
    /// Every renderer at its own colour faded by this share (0 as built, 1 clear).
    void Apply(float faded);
    std::vector<Rgba> ownColors;
};
