#pragma once
// A rope hanging between two objects (the character and its balloons): a chain of particles
// moved by position-based (Verlet) steps. Each step pins the two end particles to their
// objects, lets the others fall under gravity with their last velocity, then pulls every
// neighbouring pair back to its segment length a number of times; more iterations make a
// stiffer rope. Particles live in world space. The rope steps in OnStep (fixed step); drawing
// comes with the render back end.

#include <vector>

#include "platform/core/lifetime.h"
#include "platform/core/vec.h"
#include "platform/scene/component.h"

class SceneObject;

class Rope : public Component {
  public:
    using Kinds = ComponentKinds<Rope>;
    /// The objects the ends hang from. An end whose object is gone (or never set) hangs free
    /// where it last was.
    void SetEnds(SceneObject* start, SceneObject* end);

    /// Number of particles, ends included; at least 2. Changing it lays the rope straight.
    int ParticleCount() const { return static_cast<int>(positions.size()); }
    void SetParticleCount(int count);
    /// Constraint passes per step; at least 1.
    int Iterations() const { return iterations; }
    void SetIterations(int count) { iterations = count < 1 ? 1 : count; }
    /// Rest length of the whole rope in world units; negative or not finite counts as 0.
    float Length() const { return length; }
    void SetLength(float value) { length = value > 0 && value <= 3.4e38f ? value : 0.0f; }
    /// World units per second squared.
    Vec3 Gravity() const { return gravity; }
    void SetGravity(Vec3 g) { gravity = g; }
    /// Share of the velocity kept each step, 0..1.
    float Damping() const { return damping; }
    void SetDamping(float d) { damping = Clamp01(d); }

    /// Lays the particles on the straight line between the ends, at rest (no velocity).
    void ResetToRest();
    /// One step of dt seconds (OnStep calls it with the fixed step).
    void Simulate(float dt);

    const std::vector<Vec3>& Positions() const { return positions; }
    Vec3 Position(int index) const { return positions.at(static_cast<size_t>(index)); }

    /// Whether the rope is drawn.
    bool RendererEnabled() const { return rendererEnabled; }
    void SetRendererEnabled(bool on) { rendererEnabled = on; }

    void OnReady() override { ResetToRest(); }
    void OnStep() override;

  private:
    /// Where an end's object is, or nothing when it is gone.
    bool EndPosition(const Ref<SceneObject>& end, Vec3& out) const;

    Ref<SceneObject> startObject, endObject;
    std::vector<Vec3> positions = std::vector<Vec3>(8);
    std::vector<Vec3> previous = std::vector<Vec3>(8);
    int iterations = 10;
    float length = 1;
    Vec3 gravity{0, -9.81f, 0};
    float damping = 0.98f;
    bool rendererEnabled = true;
};
