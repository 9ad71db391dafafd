/*
 * Combines the enabled, live groups on an object and its ancestors: alphas multiply, so 0.5 inside
 * 0.5 gives 0.25, and one group that is not interactable switches off everything below it.
 */
#include "platform/ui/canvas_group.h"

#include "platform/scene/scene_object.h"

CanvasGroup::Effect CanvasGroup::On(const SceneObject& object) {
    Effect e;
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        for (const auto& c : t->Object().Components()) {
            auto* g = dynamic_cast<const CanvasGroup*>(c.get());
            if (g == nullptr || !g->Enabled() || !g->IsAlive()) continue;
            e.alpha *= g->alpha;
            e.interactable = e.interactable && g->interactable;
            e.blocksTouches = e.blocksTouches && g->blocksTouches;
        }
    }
    return e;
}
