/*
 * Computes a sprite's world size; fabs keeps it non-negative when mirrored by negative scale.
 */
#include "platform/render/sprite_renderer.h"

#include <cmath>

#include "platform/scene/transform.h"

Vec2 SpriteRenderer::WorldBoundsSize() const {
    Vec3 scale = GetTransform().LossyScale();
    return {spriteSize.x * std::fabs(scale.x), spriteSize.y * std::fabs(scale.y)};
}
