/*
 * Keeps colour overrides in a list searched linearly; SetColor replaces an existing entry, so a
 * property has at most one and the first match decides.
 */
#include "platform/render/mesh_renderer.h"

#include <algorithm>

void MeshRenderer::SetColor(std::string_view property, Rgba color) {
    for (Override& o : overrides) {
        if (o.property == property) {
            o.color = color;
            return;
        }
    }
    overrides.push_back({std::string(property), color});
}

Rgba MeshRenderer::GetColor(std::string_view property) const {
    for (const Override& o : overrides)
        if (o.property == property) return o.color;
    // Only the base colour falls back to the material; another property without an override reads
    // white.
    if (material && property == BASE_COLOR) return material->baseColor;
    return Rgba{1, 1, 1, 1};
}

bool MeshRenderer::HasOverride(std::string_view property) const {
    return std::any_of(overrides.begin(), overrides.end(),
                       [&](const Override& o) { return o.property == property; });
}

void MeshRenderer::ClearColor(std::string_view property) {
    std::erase_if(overrides, [&](const Override& o) { return o.property == property; });
}
