#pragma once
// The character's blob shadow falls only on solid ground: over the void between the islands
// (or over the sea below them) there is nothing to cast it on, so none is drawn.

#include "platform/scene/component.h"

/// Marks its object's box (the unit box under its transform, unturned) as ground a shadow may
/// fall on: its top face at the box's highest point.
class ShadowSurface : public Component {
  public:
    using Kinds = ComponentKinds<ShadowSurface>;
};

/// On a renderer that casts a blob shadow: every frame, lays the shadow on the top of the highest
/// ShadowSurface under the object (at or below it, its x and z inside the top face), or hides
/// the shadow when there is none.
class GroundShadow : public Component {
  public:
    void OnLateFrame() override;
};
