#pragma once
// The looks of the pooled effects: the confetti of a popping balloon and the puff of a landing.
// Each plays from the start whenever its pooled object is handed out (activated).

#include "platform/scene/component.h"

class SceneObject;

/// Plays every particle effect of its object from the start each time the object is enabled.
class LookPlayOnEnable : public Component {
  public:
    void OnEnable() override;
};

/// A popping balloon: a quick burst of bright flecks falling away, left where it happened.
void DressPopBurst(SceneObject& effect);
/// A landing: a soft ring of pale dust rising a little from the ground.
void DressLandingPuff(SceneObject& effect);
