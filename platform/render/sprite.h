#pragma once
// An image for the user interface: a region of a texture (or of a generated atlas).

#include <string>

#include "platform/core/vec.h"

/// Widths in pixels of a sprite's edges that keep their size when it is stretched (9-slice
/// panels): the corners stay as drawn, the edges stretch along one axis, the middle along both.
struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    constexpr bool Any() const { return left > 0 || bottom > 0 || right > 0 || top > 0; }
    constexpr bool operator==(const SpriteBorder&) const = default;
};

struct Sprite {
    std::string name;
    /// Content-relative path of the texture it is cut from, empty while generated in code.
    std::string texture;
    /// Region in texture pixels.
    Vec2 origin{};
    Vec2 size{};
    /// 9-slice borders; all 0 for a sprite that only scales.
    SpriteBorder border{};
    /// Colour the sprite is drawn with when no texture is available.
    Rgba tint{1, 1, 1, 1};
};
