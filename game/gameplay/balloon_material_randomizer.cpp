/*
 * Picks one colour index once, when the component becomes ready, and writes that configuration
 * colour to the renderer.
 */
#include "game/gameplay/balloon_material_randomizer.h"

#include "game/core/const.h"
#include "game/data/storage.h"
#include "platform/device/random.h"
#include "platform/scene/scene_object.h"

int BalloonMaterialRandomizer::ColorIndex(bool isPlayerBalloon, int levelTotal, int n) {
    if (isPlayerBalloon) return Random::Range(0, n);
    // A damaged store may hold a negative counter; it must still name a colour.
    const int index = levelTotal % n;
    // The remainder takes the sign of levelTotal: with 5 colours, -7 % 5 is -2, which becomes 3.
    return index < 0 ? index + n : index;
}

void BalloonMaterialRandomizer::OnReady() {
    meshRenderer = Find<MeshRenderer>();
    MeshRenderer* renderer = meshRenderer.Get();
    if (renderer == nullptr) return;
    const std::vector<Rgba>& colors = Const::Colors().BalloonColors;
    // Leaving here also keeps ColorIndex from dividing by zero.
    if (colors.empty()) return;
    const int n = static_cast<int>(colors.size());
    renderer->SetColor(
        MeshRenderer::BASE_COLOR,
        colors[static_cast<size_t>(ColorIndex(IsPlayerBalloon, Storage::LevelTotal.Value(), n))]);
}
