#include "platform/effects/particle_effect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/device/random.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace {
// Bit-for-bit equality (a float that did not move at all, -0 and NaN included).
bool SameBits(float a, float b) {
    uint32_t x = 0, y = 0;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}
}  // namespace

namespace {

float Draw(FloatRange r) {
    return Lerp(r.min, r.max, Random::Value());
}

constexpr float MIN_DURATION = 1e-3f;
// A huge step of a short looping cycle would otherwise spin through cycles nobody sees.
constexpr int MAX_CYCLES_PER_STEP = 64;

}  // namespace

void ParticleEffect::Play() {
    emitting = true;
    cycleTime = 0;
    rateCarry = 0;
}

void ParticleEffect::Stop() {
    emitting = false;
}

void ParticleEffect::Emit(int count) {
    count = std::min(count, settings.maxParticles - LiveCount());
    for (int i = 0; i < count; ++i) EmitOne();
}

void ParticleEffect::EmitOne() {
    if (LiveCount() >= settings.maxParticles) return;
    // A direction within the cone around up, uniform over the cap of the sphere it cuts.
    const float spread = std::clamp(settings.spreadDegrees, 0.0f, 180.0f) * kDeg2Rad;
    const float cosTheta = Lerp(std::cos(spread), 1.0f, Random::Value());
    const float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
    const float phi = Random::Value() * 2 * kPi;
    const Vec3 direction{sinTheta * std::cos(phi), cosTheta, sinTheta * std::sin(phi)};

    Particle p;
    p.velocity = direction * Draw(settings.startSpeed);
    p.lifetime = Draw(settings.lifetime);
    p.size = Draw(settings.startSize);
    p.color = Rgba::Lerp(settings.startColor.min, settings.startColor.max, Random::Value());
    if (settings.space == ParticleSpace::World) {
        const Transform& t = GetTransform();
        p.position = t.Position();
        p.velocity = t.Rotation() * p.velocity;
    }
    particles.push_back(p);
}

Vec3 ParticleEffect::WorldPosition(const Particle& p) const {
    return settings.space == ParticleSpace::World ? p.position : GetTransform().PointToWorld(p.position);
}

void ParticleEffect::EmitBurstsBetween(float from, float to) {
    for (const ParticleBurst& b : settings.bursts)
        if (b.time >= from && b.time < to) Emit(b.count);
}

void ParticleEffect::Simulate(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;

    // Local-space particles fall along the world's gravity as the object is turned now. Without
    // gravity the object's turn is not needed (most effects: sparkles, streaks, puffs), which
    // spares bringing its world placement up to date every frame.
    const bool falls = settings.gravity != Vec3{};
    const Vec3 gravity = !falls || settings.space == ParticleSpace::World
                             ? settings.gravity
                             : GetTransform().Rotation().Inverse() * settings.gravity;
    std::erase_if(particles, [&](Particle& p) {
        p.age += dt;
        if (p.age >= p.lifetime) return true;
        if (falls) p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        return false;
    });

    if (!emitting) return;
    const float duration = std::max(settings.duration, MIN_DURATION);
    float left = dt;
    for (int cycle = 0; emitting && left > 0 && cycle < MAX_CYCLES_PER_STEP; ++cycle) {
        const float from = cycleTime;
        const float to = std::min(from + left, duration);
        const float carried = rateCarry, wasLeft = left;
        EmitBurstsBetween(from, to);
        rateCarry += std::max(settings.rate, 0.0f) * (to - from);
        // Frame times add up a hair short: a thousandth of a particle counts as a whole one.
        const int due = static_cast<int>(std::floor(rateCarry + 1e-3f));
        rateCarry -= static_cast<float>(due);
        Emit(due);
        left -= to - from;
        cycleTime = to;
        if (cycleTime >= duration - 1e-5f) {
            if (settings.looping)
                cycleTime = 0;
            else
                emitting = false;
        }
        // What is left of the step can be below the rounding of the cycle time: then the cycle
        // does not move, and every further round would repeat this one exactly, emitting
        // nothing, up to the cap. Half the frames of every playing effect ended that way.
        if (due == 0 && SameBits(left, wasLeft) && SameBits(cycleTime, from) && SameBits(rateCarry, carried))
            break;
    }
}

void ParticleEffect::OnReady() {
    if (settings.playOnReady) Play();
}

void ParticleEffect::OnFrame() {
    Simulate(Time::DeltaTime());
}
