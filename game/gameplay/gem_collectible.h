#pragma once
// The pickups lying along the course: gems (each adds 1 to the gems of the level), the harvester
// on the character that takes them, their idle motion, and the level's key.

#include "game/core/level_mgr.h"
#include "platform/core/vec.h"
#include "platform/effects/particle_effect.h"
#include "platform/physics/collider.h"
#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

/// Marks a gem; remembers whether it was taken.
class GemCollectible : public Component {
  public:
    bool AlreadyCollected() const { return alreadyCollected; }
    void AlreadyCollected(bool value) { alreadyCollected = value; }

  private:
    bool alreadyCollected = false;
};

/// On the character: takes every gem that enters its trigger volume, whether or not the game is
/// running (gems drawn in after the finish still count).
class GemHarvester : public Component {
  public:
    /// A gem not yet taken: marked, +1 to GMgr.CollectedGems, the pickup sound, a heavy haptic,
    /// a "GemCollectPool" icon at the gem's screen point, the gem destroyed. Anything else is
    /// ignored.
    void OnVolumeEnter(Collider& other) override;
};

/// The idle motion of a gem: spin, bob and pulse, every frame while isAnimated.
class GemAnimation : public Component {
  public:
    GemAnimation();

    bool isAnimated = false;
    bool isRotating = false;
    bool isFloating = false;
    bool isScaling = false;
    /// Spin axis and rate as Euler degrees per second, scaled by rotationSpeed.
    Vec3 rotationAngle{};
    float rotationSpeed = 0;
    /// Bobbing distance per frame (not scaled by the frame time) along the gem's own z axis.
    float floatSpeed = 0;
    bool goingUp = false;
    /// Seconds per bobbing phase.
    float floatRate = 0;
    float floatTimer = 0;
    /// The small and the large end of the pulse (local scale).
    Vec3 startScale{1, 1, 1};
    Vec3 endScale{1, 1, 1};
    bool scalingUp = false;
    /// Fraction of the remaining difference per second the pulse closes.
    float scaleSpeed = 0;
    /// Seconds per pulse phase.
    float scaleRate = 0;
    float scaleTimer = 0;

    void OnFrame() override;
};

/// The level's key. The level loader deactivates it on levels without a key; taken by the
/// character, it shows on the key panel as held but reaches Storage.Keys only when the level
/// completed dialog is left.
class KeyCollectible : public LevelKey {
  public:
    bool AlreadyCollected() const { return alreadyCollected; }
    void AlreadyCollected(bool value) { alreadyCollected = value; }

    Ref<ParticleEffect> ps;
    /// The key's visible object.
    Ref<SceneObject> model;
    Ref<Collider> collider;

    /// The character (a collider carrying PlayerController) takes the key once; anything else
    /// is ignored.
    void OnVolumeEnter(Collider& other) override;

  private:
    bool alreadyCollected = false;
};
