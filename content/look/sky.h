#pragma once
// The sky's clouds: soft heaps carried with the camera so they always frame the course, in two
// layers: far heaps that stand still in the view but for a slow drift, and nearer ones that slide
// past as the camera travels (slower than the course itself), so the sky has depth. The secret
// level has its own tinted heaps along its course.

#include <vector>

#include "platform/core/vec.h"
#include "platform/scene/component.h"

class SceneObject;

/// On a layer of clouds under the camera: moves the layer's heaps (its children) against the
/// camera's travel by Depth of it (0: infinitely far, never moving in the view; 1: fixed in the
/// world), plus a sideways Drift in units per second of game time. A heap that leaves the layer's
/// box (Span wide in the camera's x, Reach long in its z from Near) comes back in at the other end.
class CloudLayer : public Component {
  public:
    float Depth = 0;
    float Drift = 0;
    float Span = 140;
    float Near = 20;
    float Reach = 150;

    void OnLateFrame() override;

  private:
    std::vector<Vec3> homes;
    Vec3 start;
    float drifted = 0;
    bool started = false;
};

/// Builds the clouds under camera (the main camera's object, or an object that moves with it).
void BuildClouds(SceneObject& camera);
/// The secret level's own sky: tinted heaps along both sides of a course of length units
/// (along +z from the start), under level.
void BuildSecretSky(SceneObject& level, float length);
