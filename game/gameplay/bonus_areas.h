#pragma once
// The bonus areas of a course: a prize room that multiplies the gems and wins at once, then draws
// its gems to the character; an area that only draws its gems in; the trigger that leaves the
// level for the secret level, and the mark on the secret level itself.

#include <vector>

#include "game/gameplay/gem_collectible.h"
#include "platform/physics/collider.h"
#include "platform/routine/routine.h"
#include "platform/scene/component.h"

/// Speed at which an activated area draws its gems to the character, units per second.
inline constexpr float GEM_DRAW_SPEED = 10;

/// Moves every gem of the list towards target by at most GEM_DRAW_SPEED x dt. An entry whose gem
/// is gone is removed; the entry that moves into its place waits until the next call.
void DrawGemsTowards(std::vector<Ref<GemCollectible>>& gems, Vec3 target, float dt);

/// Entered by the character while the game runs: the gems of the level times Multiplier, the
/// level won with its dialog 2 s later, and from then on the room's gems drawn to the character.
class FirstPrizeRoom : public Component {
  public:
    std::vector<Ref<GemCollectible>> Gems;
    bool activated = false;
    int Multiplier = 1;

    void OnVolumeEnter(Collider& other) override;
    void OnFrame() override;
};

/// Entered by the character (running or not): its gems are drawn to the character.
class LastMultiplier : public Component {
  public:
    std::vector<Ref<GemCollectible>> Gems;
    bool activated = false;

    void OnVolumeEnter(Collider& other) override;
    void OnFrame() override;
};

/// Entered by any collider while the game runs, once: covers the screen, wins the level without
/// the level completed dialog (its gems are not credited) and 2 s of real time later loads the
/// secret level.
class SecretLevelTrigger : public Component {
  public:
    static constexpr float LOAD_DELAY = 2;
    bool used = false;

    void OnVolumeEnter(Collider& other) override;

  private:
    Routine LoadSecretLevel();
};

/// On the root of the secret level: hides the ordinary levels' background while it exists.
class SecretLevel : public Component {
  public:
    void OnReady() override;
    void OnDestroy() override;
};
