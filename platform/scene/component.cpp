/*
 * Carries a component's requests through its owning object to the scene, which runs the hooks, and
 * to the scene's scheduler, which files routines under the component's address.
 */
#include "platform/scene/component.h"

#include "platform/device/debug_log.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"

ComponentKind NextComponentKind() {
    static ComponentKind last = 0;
    return last++;
}

uint32_t NextComponentType() {
    static uint32_t last = 0;
    // Counts from 1, since ComponentAs reads a madeAs of 0 as type not known.
    return ++last;
}

Transform& Component::GetTransform() const {
    return owner->GetTransform();
}
Scene& Component::GetScene() const {
    return owner->GetScene();
}

bool Component::IsLiveAndEnabled() const {
    return enabled && owner->LiveInTree();
}

void Component::SetEnabled(bool value) {
    if (enabled == value) return;
    // Set before any hook: RunActivationHooks calls OnEnable only if enabled already reads true.
    enabled = value;
    Scene& scene = owner->GetScene();
    if (scene.IsInert()) return;
    if (value) {
        if (scene.HooksHeld())
            scene.pendingCreate.emplace_back(owner);
        else
            scene.RunComponentCreateHooks(*this);
    } else {
        Scene::HookScope hooks(scene, true);
        // Does nothing unless enabledHookRan is set, so a component never activated gets no
        // OnDisable.
        scene.DisableComponent(*this);
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    if (!owner->LiveInTree() || owner->DestroyPending() || GetScene().IsInert()) {
        DebugLog::Warning("routine not started: object '" + owner->Name() + "' is inactive");
        // The empty handle has id 0 and tests false.
        return {};
    }
    return GetScene().Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    GetScene().Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    GetScene().Routines().StopOwner(this);
}
