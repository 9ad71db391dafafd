#pragma once
// How the world is lit and coloured: the sky, one directional light with a soft ambient, and the
// fog that fades far things into the horizon. One set per renderer; the game may change it at
// any time and the next frame shows it.

#include "platform/core/vec.h"

struct RenderSettings {
    /// The sky behind everything: skyColor at the bottom of the picture (the horizon), turning
    /// into skyTopColor towards the top. The same two colours give a plain sky (a clear, no pass).
    Rgba skyColor{0.56f, 0.80f, 0.96f, 1};
    Rgba skyTopColor{0.56f, 0.80f, 0.96f, 1};
    /// Height in the picture, 0 (bottom) .. 1 (top), where the sky starts to turn from the
    /// horizon colour, and where it has become the top colour.
    float skyBlendFrom = 0.2f;
    float skyBlendTo = 1.0f;
    /// The direction the light travels in (towards the ground); need not be unit length.
    Vec3 lightDirection{-0.35f, -1.0f, 0.45f};
    Rgba lightColor{1, 0.97f, 0.92f, 1};
    /// Light every surface gets whichever way it faces.
    Rgba ambientColor{0.50f, 0.55f, 0.62f, 1};
    /// Fog colour (the horizon's) and the view distances where it starts and where it covers
    /// everything; fogEnd <= fogStart turns the fog off.
    Rgba fogColor{0.56f, 0.80f, 0.96f, 1};
    float fogStart = 80;
    float fogEnd = 320;
    /// Darkness of a blob shadow right under its object, 0..1.
    float shadowStrength = 0.45f;
    /// Objects higher than this above their ground cast no blob shadow.
    float shadowFadeHeight = 12;
    /// The rope's band.
    Rgba ropeColor{0.18f, 0.16f, 0.15f, 1};
    float ropeWidth = 0.04f;
};
