#pragma once
// A particle effect (the puff of a popped balloon, coin sparkles), simulated on the CPU with
// the game's seeded Random so a run with the same seed repeats. Drawing comes with the render
// back end.
//
// Playing runs the effect's cycle of `duration` seconds of game time: particles are emitted at
// `rate` per second and in bursts at set times of the cycle; a looping effect starts its cycle
// again, bursts included. Stop ends the emission and lets live particles finish; Clear removes
// them at once. Particles start at the object, moving at their start speed in a random direction
// within `spreadDegrees` of the object's up, and fall with `gravity`. In local space they are
// kept relative to the object and move with it; in world space they stay where they were
// emitted.
//
// A step runs the cycle in rounds up to its end (64 at most); a round that cannot move the cycle
// time any more ends the step. An effect without gravity never reads its object's turn.

#include <vector>

#include "platform/core/vec.h"
#include "platform/scene/component.h"

struct FloatRange {
    float min = 1, max = 1;
    constexpr FloatRange() = default;
    constexpr FloatRange(float v) : min(v), max(v) {}
    constexpr FloatRange(float lo, float hi) : min(lo), max(hi) {}
};

struct ColorRange {
    Rgba min{1, 1, 1, 1}, max{1, 1, 1, 1};
    constexpr ColorRange() = default;
    constexpr ColorRange(Rgba c) : min(c), max(c) {}
    constexpr ColorRange(Rgba lo, Rgba hi) : min(lo), max(hi) {}
};

struct ParticleBurst {
    /// Seconds into the cycle; bursts at 0 up to (not including) the duration fire.
    float time = 0;
    int count = 0;
};

enum class ParticleSpace { Local, World };

struct ParticleSettings {
    /// Seconds of one cycle (at least a millisecond).
    float duration = 1;
    bool looping = false;
    bool playOnReady = true;
    /// Particles per second while emitting.
    float rate = 10;
    std::vector<ParticleBurst> bursts;
    /// Seconds each particle lives.
    FloatRange lifetime{1};
    /// World units per second.
    FloatRange startSpeed{1};
    FloatRange startSize{1};
    /// Each particle's colour is drawn between the two ends.
    ColorRange startColor{};
    /// Half angle of the cone around the object's up that particles leave in (180: every way).
    float spreadDegrees = 25;
    /// World units per second squared.
    Vec3 gravity{0, 0, 0};
    ParticleSpace space = ParticleSpace::Local;
    /// Emission beyond this many live particles is dropped.
    int maxParticles = 1000;
};

struct Particle {
    /// In the effect's space (see ParticleSpace).
    Vec3 position{};
    Vec3 velocity{};
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Rgba color{};
};

class ParticleEffect : public Component {
  public:
    using Kinds = ComponentKinds<ParticleEffect>;
    ParticleSettings& Settings() { return settings; }
    const ParticleSettings& Settings() const { return settings; }

    /// Starts the cycle from its beginning (a playing effect keeps its particles).
    void Play();
    /// Stops emitting; live particles finish their lives.
    void Stop();
    /// Removes every live particle (emission goes on if playing).
    void Clear() { particles.clear(); }
    /// Emits count particles at once, playing or not.
    void Emit(int count);

    bool IsEmitting() const { return emitting; }
    int LiveCount() const { return static_cast<int>(particles.size()); }
    /// Not emitting and no particle left.
    bool Finished() const { return !emitting && particles.empty(); }
    /// Seconds into the current cycle.
    float CycleTime() const { return cycleTime; }

    const std::vector<Particle>& Particles() const { return particles; }
    /// A particle's position in the world, whichever space it is kept in.
    Vec3 WorldPosition(const Particle& p) const;

    /// Moves the effect on by dt seconds: ages, moves and removes particles, then emits.
    void Simulate(float dt);

    void OnReady() override;
    void OnFrame() override;

  private:
    void EmitOne();
    void EmitBurstsBetween(float from, float to);

    ParticleSettings settings;
    std::vector<Particle> particles;
    bool emitting = false;
    float cycleTime = 0;
    float rateCarry = 0;  // fraction of a particle owed by the rate
};
