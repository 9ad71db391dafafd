#include "content/look/palette.h"

RenderSettings LookSkySettings() {
    RenderSettings s;
    s.skyColor = LookColors::SKY_HORIZON;
    s.skyTopColor = LookColors::SKY_TOP;
    s.skyBlendFrom = 0.15f;
    s.skyBlendTo = 1.0f;
    // The sun stands high, behind the camera's left shoulder: the faces towards the player are lit.
    s.lightDirection = {0.35f, -1.0f, 0.55f};
    s.lightColor = {1.0f, 0.96f, 0.88f, 1};
    // A bright, slightly blue ambient keeps the shaded sides pastel instead of dark.
    s.ambientColor = {0.56f, 0.62f, 0.72f, 1};
    s.fogColor = LookColors::SKY_HORIZON;
    s.fogStart = 60;
    s.fogEnd = 220;
    s.shadowStrength = 0.35f;
    s.shadowFadeHeight = 16;
    s.ropeColor = Rgba::Hex(0x5b4636);
    s.ropeWidth = 0.06f;
    return s;
}

namespace {

std::shared_ptr<Material> Make(const char* name, float gloss) {
    auto m = std::make_shared<Material>();
    m->name = name;
    m->gloss = gloss;
    return m;
}

}  // namespace

const LookMaterials& SharedLookMaterials() {
    static const LookMaterials m{Make("Balloon", 0.85f), Make("Gem", 1.0f),   Make("Lacquer", 0.45f),
                                 Make("Matte", 0.0f),    Make("Glass", 0.9f), Make("Metal", 0.7f)};
    return m;
}
