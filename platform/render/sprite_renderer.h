#pragma once
// A flat sprite on a scene object. For now only its size is known; drawing comes with the
// render back end.

#include "platform/core/vec.h"
#include "platform/scene/component.h"

class SpriteRenderer : public Component {
  public:
    using Kinds = ComponentKinds<SpriteRenderer>;
    /// The sprite's own bounds size in world units at scale 1.
    Vec2 SpriteSize() const { return spriteSize; }
    void SetSpriteSize(Vec2 size) { spriteSize = size; }
    /// Bounds size in the world: own size times the lossy scale (absolute values).
    Vec2 WorldBoundsSize() const;

  private:
    Vec2 spriteSize{1, 1};
};
