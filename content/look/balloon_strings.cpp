/*
 * Ties the strings of the held balloons to one point above the character's hands. The hands are
 * looked up once under the model and kept. Each late frame their midpoint gives a fresh grip, and
 * every line that qualifies is set from its balloon's knot to it.
 */
#include "content/look/balloon_strings.h"

#include "game/gameplay/balloon.h"
#include "game/gameplay/balloon_controller.h"
#include "platform/render/line_renderer.h"
#include "platform/scene/transform.h"

namespace {

// The strings gather a hand's width above the hands, where the fists close round them.
constexpr Vec3 GRIP_ABOVE_HANDS{0, 0.12f, 0};
// A string leaves its balloon at the knot's tip, under the balloon.
constexpr Vec3 KNOT_TIP{0, 0.1f, 0};

// Depth first, with found shared by all levels of the recursion. Testing it before each child
// keeps hands[found++] within its two slots, even when a deeper call has just filled the second.
void FindHands(Transform& at, Ref<SceneObject> (&hands)[2], int& found) {
    for (Transform* child : at.Children()) {
        if (found == 2) return;
        if (child->Object().Name() == "Hand") hands[found++] = &child->Object();
        FindHands(*child, hands, found);
    }
}

}  // namespace

void BunchStrings::OnLateFrame() {
    if (!searched) {
        if (SceneObject* model = Model.Get()) {
            int found = 0;
            FindHands(model->GetTransform(), hands, found);
        }
        // Set whatever the search found, so the model and its hands must be in place by the first
        // late frame.
        searched = true;
    }
    SceneObject* left = hands[0].Get();
    SceneObject* right = hands[1].Get();
    BalloonController* cluster = Object().Find<BalloonController>();
    if (left == nullptr || right == nullptr || cluster == nullptr) return;
    const Vec3 grip = (left->GetTransform().Position() + right->GetTransform().Position()) * 0.5f + GRIP_ABOVE_HANDS;
    for (const Ref<Balloon>& held : cluster->ConnectedBalloons) {
        const Balloon* balloon = held.Get();
        if (balloon == nullptr || !balloon->ConnectedToPlayer) continue;
        LineRenderer* line = balloon->Line.Get();
        const SceneObject* knot = balloon->BasePoint.Get();
        if (line == nullptr || knot == nullptr || !line->Object().LiveSelf()) continue;
        line->SetPositions(knot->GetTransform().Position() + KNOT_TIP, grip);
    }
}
