/*
 * Moves a chain of points whose velocity is not stored but read as the gap between positions and
 * previous. Code that moves a point in both arrays therefore leaves it at rest, and code that
 * changes positions alone gives it speed for the next step. OnStep feeds the fixed delta to
 * Simulate, which looks up both end objects afresh through EndPosition, as ResetToRest does.
 */
#include "platform/effects/rope.h"

#include "platform/scene/scene_object.h"
#include "platform/time/time.h"

void Rope::SetEnds(SceneObject* start, SceneObject* end) {
    startObject = start;
    endObject = end;
}

void Rope::SetParticleCount(int count) {
    // Two is the floor because ResetToRest and Simulate both divide by n - 1.
    const size_t n = static_cast<size_t>(count < 2 ? 2 : count);
    positions.assign(n, Vec3{});
    previous.assign(n, Vec3{});
    ResetToRest();
}

bool Rope::EndPosition(const Ref<SceneObject>& end, Vec3& out) const {
    SceneObject* o = end.Get();
    // On failure out stays untouched; ResetToRest relies on this to keep the current end as its
    // fallback.
    if (o == nullptr || o->DestroyPending()) return false;
    out = o->GetTransform().Position();
    return true;
}

void Rope::ResetToRest() {
    Vec3 a = positions.front(), b = positions.back();
    const bool hasStart = EndPosition(startObject, a);
    const bool hasEnd = EndPosition(endObject, b);
    // A rope with one end only hangs straight down from it at its full length.
    if (hasStart && !hasEnd) b = a + Vec3{0, -length, 0};
    if (hasEnd && !hasStart) a = b + Vec3{0, -length, 0};
    const size_t n = positions.size();
    for (size_t i = 0; i < n; ++i) {
        positions[i] = Vec3::Lerp(a, b, static_cast<float>(i) / static_cast<float>(n - 1));
        previous[i] = positions[i];
    }
}

void Rope::Simulate(float dt) {
    // Written as a negation so that a NaN dt returns too.
    if (!(dt > 0)) return;
    const size_t n = positions.size();
    Vec3 startPin, endPin;
    const bool startPinned = EndPosition(startObject, startPin);
    const bool endPinned = EndPosition(endObject, endPin);
    const Vec3 fall = gravity * (dt * dt);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 velocity = (positions[i] - previous[i]) * damping;
        previous[i] = positions[i];
        positions[i] += velocity + fall;
    }
    // Setting previous as well leaves a pinned end without velocity, so it starts from rest if its
    // object goes away.
    if (startPinned) positions.front() = previous.front() = startPin;
    if (endPinned) positions.back() = previous.back() = endPin;

    const float segment = length / static_cast<float>(n - 1);
    for (int pass = 0; pass < iterations; ++pass) {
        for (size_t i = 0; i + 1 < n; ++i) {
            Vec3& a = positions[i];
            Vec3& b = positions[i + 1];
            const Vec3 d = b - a;
            const float dist = d.Length();
            if (dist < 1e-9f) continue;
            // A rope only resists stretching: a slack segment is left alone.
            if (dist <= segment) continue;
            // With segment 1 and dist 1.5 the correction is 0.5 long: two free particles move 0.25
            // each, while a free one beside a pin moves the whole 0.5.
            const Vec3 correction = d * ((dist - segment) / dist);
            const bool aFixed = i == 0 && startPinned;
            const bool bFixed = i + 1 == n - 1 && endPinned;
            if (aFixed && bFixed) continue;
            if (aFixed)
                b -= correction;
            else if (bFixed)
                a += correction;
            else {
                a += correction * 0.5f;
                b -= correction * 0.5f;
            }
        }
    }
}

void Rope::OnStep() {
    Simulate(Time::FixedDeltaTime());
}
