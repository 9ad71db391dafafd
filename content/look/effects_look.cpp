/*
 * Sets up one-shot particle bursts on pooled effect objects and replays them each time such an
 * object is enabled. Both dressers get their emitters from Burst, which turns off self-starting
 * and leaves playback to LookPlayOnEnable.
 */
#include "content/look/effects_look.h"

#include "platform/effects/particle_effect.h"
#include "platform/scene/scene_object.h"

void LookPlayOnEnable::OnEnable() {
    for (ParticleEffect* effect : Object().FindAll<ParticleEffect>()) {
        // Particles left from the object's previous use must go before the replay starts.
        effect->Clear();
        effect->Play();
    }
}

namespace {

ParticleSettings& Burst(SceneObject& obj, int count) {
    ParticleSettings& s = obj.Attach<ParticleEffect>().Settings();
    s.playOnReady = false;
    s.looping = false;
    s.rate = 0;
    s.duration = 0.2f;
    s.bursts = {{0, count}};
    s.space = ParticleSpace::World;
    // DressPopBurst calls this twice on one object, so the check keeps a single replayer for both
    // emitters.
    if (obj.Find<LookPlayOnEnable>() == nullptr) obj.Attach<LookPlayOnEnable>();
    return s;
}

}  // namespace

void DressPopBurst(SceneObject& effect) {
    ParticleSettings& s = Burst(effect, 16);
    s.lifetime = {0.35f, 0.7f};
    s.startSpeed = {3, 6};
    s.startSize = {0.12f, 0.26f};
    s.startColor = {Rgba::Hex(0xff6fb5), Rgba::Hex(0xffe066)};
    s.spreadDegrees = 180;
    s.gravity = {0, -9, 0};
    // A second emitter: its sparks last at most 0.3 s, gone before the shortest-lived fleck (0.35
    // s).
    ParticleSettings& sparks = Burst(effect, 6);
    sparks.lifetime = {0.15f, 0.3f};
    sparks.startSpeed = {5, 8};
    sparks.startSize = {0.2f, 0.35f};
    sparks.startColor = {{1, 1, 1, 0.9f}, {1, 1, 1, 1}};
    sparks.spreadDegrees = 180;
}

void DressLandingPuff(SceneObject& effect) {
    ParticleSettings& s = Burst(effect, 12);
    s.lifetime = {0.6f, 1.0f};
    s.startSpeed = {1.0f, 2.2f};
    s.startSize = {0.45f, 0.85f};
    s.startColor = {{1, 1, 1, 0.55f}, {0.93f, 0.9f, 0.85f, 0.75f}};
    // Out along the ground and a little up.
    s.spreadDegrees = 80;
    s.gravity = {0, -1.5f, 0};
}
