#pragma once
// A surface description shared by renderers: a name, a base colour and an optional texture.
// Renderers override the colour per object through the property "_BaseColor".

#include <string>

#include "platform/core/vec.h"

struct Material {
    std::string name;
    Rgba baseColor{1, 1, 1, 1};
    /// Content-relative path of a texture, empty for none.
    std::string texture;
};
