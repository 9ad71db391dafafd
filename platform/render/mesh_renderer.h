#pragma once
// A generated mesh drawn with a shared material. Data only for now; the render back end builds
// and draws the geometry.
//
// Colours are read by property name. The material is shared by every renderer that uses it, so
// a colour set on one renderer is an override kept on that renderer only; a property without an
// override reads the material's value ("_BaseColor" is the material's base colour).

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/vec.h"
#include "platform/render/material.h"
#include "platform/scene/component.h"

/// The shapes the renderer can generate, each fitting a unit cube centred on the object (the
/// plane lies flat in it, facing up; cylinder, capsule and cone stand along y).
enum class MeshKind { Box, Sphere, Cylinder, Capsule, Plane, Cone };

class MeshRenderer : public Component {
  public:
    using Kinds = ComponentKinds<MeshRenderer>;
    static constexpr std::string_view BASE_COLOR = "_BaseColor";

    MeshKind Kind() const { return kind; }
    void SetKind(MeshKind k) { kind = k; }

    /// The shared material; null draws with the default (white) one.
    const std::shared_ptr<Material>& SharedMaterial() const { return material; }
    void SetSharedMaterial(std::shared_ptr<Material> m) { material = std::move(m); }

    /// Sets this renderer's own value of a colour property; the shared material is untouched.
    void SetColor(std::string_view property, Rgba color);
    /// This renderer's value of the property, else the material's (its base colour for
    /// "_BaseColor"), else white.
    Rgba GetColor(std::string_view property) const;
    bool HasOverride(std::string_view property) const;
    /// Drops this renderer's own value, so the material's shows again.
    void ClearColor(std::string_view property);
    void ClearOverrides() { overrides.clear(); }

    /// The base colour as drawn: the override of "_BaseColor", else the material's.
    Rgba Color() const { return GetColor(BASE_COLOR); }

  private:
    struct Override {
        std::string property;
        Rgba color;
    };
    MeshKind kind = MeshKind::Box;
    std::shared_ptr<Material> material;
    std::vector<Override> overrides;
};
