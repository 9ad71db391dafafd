/*
 * Scans the scene's ShadowSurface boxes every late frame for the highest top under the object,
 * then places or hides its blob shadow accordingly.
 */
#include "content/look/ground_shadow.h"

#include <cmath>
#include <optional>

#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

// A shadow may lie a little above the object's own point (feet sunk into the ground by a step).
constexpr float ABOVE_TOLERANCE = 0.25f;

}  // namespace

void GroundShadow::OnLateFrame() {
    MeshRenderer* look = Object().Find<MeshRenderer>();
    if (look == nullptr) return;
    const Vec3 p = GetTransform().Position();
    std::optional<float> ground;
    Object().GetScene().Each<ShadowSurface>([&](ShadowSurface& surface) {
        Transform& t = surface.GetTransform();
        const Vec3 at = t.Position(), s = t.LossyScale();
        // Half extents of a centred unit box; fabs keeps them positive under a mirrored scale.
        const float half[] = {std::fabs(s.x) / 2, std::fabs(s.y) / 2, std::fabs(s.z) / 2};
        const float top = at.y + half[1];
        // With p.y at 2, a top at 2.2 still counts and one at 2.3 is skipped.
        if (top > p.y + ABOVE_TOLERANCE) return;
        if (std::fabs(p.x - at.x) > half[0] || std::fabs(p.z - at.z) > half[2]) return;
        if (!ground || top > *ground) ground = top;
    });
    // The 0 only fills the argument when the shadow is off.
    look->SetBlobShadow(ground.has_value(), ground.value_or(0));
}
