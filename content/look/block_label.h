#pragma once
// Labels built from blocks: each letter a few raised bars on a 5 x 7 grid (cells 0.8 as wide
// as high), with a darker copy behind for depth, so a gate's "X 2" or a box's "X 1.5" reads from
// far off and costs no more draw calls than any other box (they join the box batch). Knows
// digits, x / X, +, -, '.', and space.

#include <string_view>

#include "platform/core/vec.h"

class Scene;
class SceneObject;
class Transform;

struct BlockLabelStyle {
    /// Letter height in the parent's units.
    float height = 1;
    Rgba color{1, 1, 1, 1};
    /// The copy behind, shifted down and right by a tenth of a grid cell; alpha 0 for none.
    Rgba shadow{0, 0, 0, 0.0f};
};

/// Width of text at a letter height (one grid cell between letters, a space three cells wide).
float BlockLabelWidth(std::string_view text, float height);

/// Builds text under parent as "Label", centred on the parent's origin in its x-y plane, read
/// along +x and seen from -z. A character it does not know logs one line and leaves a gap.
SceneObject& BuildBlockLabel(Scene& scene, Transform& parent, std::string_view text,
                             const BlockLabelStyle& style);
