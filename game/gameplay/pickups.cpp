/*
 * Swings loose balloons from their parent transform and paints a group of them in one configured
 * colour. The swing starts when a balloon is ready and runs until it is destroyed. The painting
 * happens at creation, from the authored list or, when that is empty, from the balloons found
 * below.
 */
#include "game/gameplay/pickups.h"

#include <string>

#include "game/core/const.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"
#include "platform/tween/transform_tweens.h"

namespace {
constexpr float SWING_ANGLE = 10;
constexpr float SWING_MIN_SECONDS = 2.5f;
constexpr float SWING_MAX_SECONDS = 3.0f;
}  // namespace

void BalloonCollectible::OnReady() {
    Transform* pivot = GetTransform().Parent();
    if (pivot == nullptr) return;
    // Kept because the tween belongs to the parent, not to the balloon, and OnDestroy must stop it
    // there.
    swingPivot = &pivot->Object();
    // Starting at +10 degrees makes the ping-pong even about the middle. One 20-degree swing takes
    // a random 2.5 to 3 seconds, so neighbours drift out of step.
    pivot->SetLocalEulerAngles({0, 0, SWING_ANGLE});
    TransformTweens::LocalRotateTo(*pivot, {0, 0, -SWING_ANGLE},
                                   Random::Range(SWING_MIN_SECONDS, SWING_MAX_SECONDS))
        .Eased(Ease::InOutSine)
        .Repeat(-1, Loop::PingPong);
}

void BalloonCollectible::OnDestroy() {
    if (SceneObject* pivot = swingPivot.Get()) TransformTweens::Kill(pivot->GetTransform());
}

void CollectibleBalloonMaterialSetter::CollectBalloons() {
    // Cleared first, so a repeated call lists no balloon twice.
    Balloons.clear();
    for (BalloonCollectible* balloon : Object().FindAllBelow<BalloonCollectible>(true))
        Balloons.push_back(balloon);
}

void CollectibleBalloonMaterialSetter::OnCreate() {
    if (Balloons.empty()) CollectBalloons();
    const std::vector<Rgba>& colours = Const::Colors().BalloonColors;
    // The sign is tested before the cast to an unsigned type. With 4 colours, 0 to 3 pass, while
    // -1 and 4 are logged.
    if (ColorIndex < 0 || static_cast<size_t>(ColorIndex) >= colours.size()) {
        DebugLog::Log("CollectibleBalloonMaterialSetter on \"" + Object().Name() + "\": ColorIndex " +
                      std::to_string(ColorIndex) + " is outside Colors.BalloonColors (" +
                      std::to_string(colours.size()) + " colours)");
        return;
    }
    for (const Ref<BalloonCollectible>& ref : Balloons)
        if (BalloonCollectible* balloon = ref.Get())
            if (MeshRenderer* look = balloon->Find<MeshRenderer>())
                look->SetColor(MeshRenderer::BASE_COLOR, colours[static_cast<size_t>(ColorIndex)]);
}
