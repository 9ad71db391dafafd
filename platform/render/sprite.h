#pragma once
// An image for the user interface: a region of a texture (or of a generated atlas).

#include <string>

#include "platform/core/vec.h"

struct Sprite {
    std::string name;
    /// Content-relative path of the texture it is cut from, empty while generated in code.
    std::string texture;
    /// Region in texture pixels.
    Vec2 origin{};
    Vec2 size{};
    /// Colour the sprite is drawn with when no texture is available.
    Rgba tint{1, 1, 1, 1};
};
