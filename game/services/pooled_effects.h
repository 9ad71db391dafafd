#pragma once
// Pooled effects of the game pool that give themselves back after a fixed time.

#include "game/services/poolable_object.h"

/// A game-pool item that returns itself to GamePool once it has been out longer than LifeTime.
class TimedGamePoolItem : public PoolableObject {
  public:
    /// Authored: seconds of game time the item stays out; 0 returns it on its first frame.
    float LifeTime = 0;

    void OnSpawned() override;
    void OnFrame() override;

  protected:
    /// Game seconds since the item was handed out.
    float timer = 0;
};

/// Particle burst of a popping balloon ("PopParticlePool").
class PopParticlePool : public TimedGamePoolItem {};

/// Smoke puff of a landing ("SmokeExplosionPool").
class SmokeExplosionPool : public TimedGamePoolItem {};
