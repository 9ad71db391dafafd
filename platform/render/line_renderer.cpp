/*
 * Resolves a line's ends to world space.
 */
#include "platform/render/line_renderer.h"

#include "platform/scene/transform.h"

// Only local-space points go through the object's transform.
Vec3 LineRenderer::WorldPosition(int index) const {
    const Vec3 p = GetPosition(index);
    return worldSpace ? p : GetTransform().PointToWorld(p);
}
