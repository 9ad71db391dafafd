/*
 * Shows changes of the cluster as floating texts and gate flashes. A passed gate is shown at once,
 * while popped balloons are added to a pending count and position sum that the frame update later
 * turns into a single text. Both paths end in ShowText, which projects a world point to the screen
 * and drops the text when it has no pool, camera or item to use.
 */
#include "game/gameplay/course_feedback.h"

#include <memory>
#include <utility>
#include <vector>

#include "game/gameplay/balloon.h"
#include "game/gameplay/balloon_controller.h"
#include "game/gameplay/balloon_gate.h"
#include "game/gameplay/level_effects.h"
#include "game/services/menu_pool.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/text.h"

namespace {
// The gate's effect starts a little above the middle of the cluster.
constexpr Vec3 ABOVE_CLUSTER{0, 1.5f, 0};

// Mean position of the connected balloons that still resolve; empty references count neither in
// the sum nor in the divisor. With none left it falls back to a point 4 units above the
// controller, which also avoids dividing by zero.
Vec3 ClusterCentre(const BalloonController& balloons) {
    Vec3 sum{};
    int n = 0;
    for (const Ref<Balloon>& ref : balloons.ConnectedBalloons)
        if (const Balloon* b = ref.Get()) {
            sum = sum + b->GetTransform().Position();
            ++n;
        }
    if (n == 0) return balloons.GetTransform().Position() + Vec3{0, 4, 0};
    return sum * (1.0f / static_cast<float>(n));
}

// The gate's own parts lerped towards white, fading back: the labels are left alone (their
// NearCameraFade writes their colours every frame).
void Flash(BalloonMultiplier& gate) {
    // Holds a reference that is resolved again at each tween step, since a renderer may be gone
    // before the fade ends, and the colour to return to.
    struct Part {
        Ref<MeshRenderer> renderer;
        Rgba own;
    };
    // Shared with the tween's callback, which still needs the list after this function has
    // returned.
    auto parts = std::make_shared<std::vector<Part>>();
    for (MeshRenderer* r : gate.Object().FindAllBelow<MeshRenderer>(false))
        if (r->Object().FindAbove<NearCameraFade>() == nullptr)
            parts->push_back({r, r->GetColor(MeshRenderer::BASE_COLOR)});
    if (parts->empty()) return;
    const Rgba white{1, 1, 1, 1};
    CurrentTweens()
        .FromTo(1.0f, 0.0f, CourseFeedback::GATE_FLASH_SECONDS,
                [parts, white](float v) {
                    for (const Part& p : *parts)
                        if (MeshRenderer* r = p.renderer.Get()) {
                            // At v = 1 a channel of 0.2 shows as 0.2 + 0.8 x 0.7 = 0.76; at v = 0
                            // it is back at 0.2.
                            Rgba c = Rgba::Lerp(p.own, white, v * CourseFeedback::GATE_FLASH_SHARE);
                            // White has alpha 1, so without this a translucent part would turn
                            // more opaque during the flash.
                            c.a = p.own.a;
                            r->SetColor(MeshRenderer::BASE_COLOR, c);
                        }
                })
        .Eased(Ease::OutQuad)
        .LinkTo(gate);
}
}  // namespace

void CourseFeedback::ShowText(Vec3 world, std::string_view text, Rgba color) {
    MenuPool* pool = MenuPool::Instance.Get();
    const Camera* camera = Camera::Main();
    if (pool == nullptr || camera == nullptr) return;
    SceneObject* item = pool->Spawn("CollectTextPool").Get();
    if (item == nullptr) return;
    if (Text* label = item->Find<Text>()) {
        // Text and colour are both written at every spawn, so nothing the label held before shows
        // through.
        label->SetText(std::string(text));
        label->SetColor(color);
    }
    // Set once in screen coordinates: the text is not tied to the world point if the camera moves
    // afterwards.
    item->GetTransform().SetPosition(camera->WorldToScreen(world));
}

std::string CourseFeedback::GateText(const BalloonMultiplier&, int change) {
    // A multiplying gate shows the balloons it added too: its label says "X 2" while the cluster
    // triples, so a "×3" rising from the cluster would read as a different gate.
    return (change >= 0 ? "+" : "-") + std::to_string(change >= 0 ? change : -change);
}

void CourseFeedback::GatePassed(BalloonMultiplier& gate, const BalloonController& balloons, int change) {
    // Comes before the zero test, so a gate that changed nothing still flashes.
    Flash(gate);
    if (change == 0) return;
    // The loss is tested first, so a multiplying gate that cost balloons shows red.
    const Rgba color = change < 0 ? LOSS_COLOR : gate.AddType == AddType::Multiply ? GAIN_COLOR : ADD_COLOR;
    ShowText(ClusterCentre(balloons) + ABOVE_CLUSTER, GateText(gate, change), color);
}

void CourseFeedback::CountLoss(Vec3 world) {
    CourseFeedback* self = Instance.Get();
    if (self == nullptr) {
        ShowText(world, "-1", LOSS_COLOR);
        return;
    }
    // The gathering time runs from the first pop and later ones do not extend it: pops at 0, 0.1
    // and 0.2 s share one text, shown in the first frame where the age reaches 0.3 s.
    if (self->pendingLoss == 0) self->pendingAge = 0;
    ++self->pendingLoss;
    self->pendingSum = self->pendingSum + world;
}

void CourseFeedback::OnFrame() {
    if (pendingLoss == 0) return;
    pendingAge += Time::DeltaTime();
    if (pendingAge >= LOSS_GATHER_SECONDS) ShowPendingLoss();
}

// Needs pendingLoss above zero, which OnFrame checks. Pops at x = 1, 2 and 6 sum to 9 and show
// "-3" at x = 3.
void CourseFeedback::ShowPendingLoss() {
    const Vec3 at = pendingSum * (1.0f / static_cast<float>(pendingLoss));
    ShowText(at, "-" + std::to_string(pendingLoss), LOSS_COLOR);
    // Reset even if ShowText could show nothing, so those pops do not leak into the next run's
    // count or mean.
    pendingLoss = 0;
    pendingSum = {};
    pendingAge = 0;
}
