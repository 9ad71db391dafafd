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
    /// How glossy the surface is, 0..1: 0 is matte (light and ambient only); above it a sharp
    /// highlight of the light and a bright rim at the silhouette, as on a balloon or lacquer.
    float gloss = 0;
};
