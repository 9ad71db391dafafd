#include "platform/tween/current_tweens.h"

#include <memory>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/tween/tween_engine.h"

namespace {
CurrentTweensScope* newest = nullptr;
// Takes the tweens made while no engine runs; they never play, and a run drops them.
std::unique_ptr<TweenEngine> idle;
const bool idleReset = RunState::AtReset([] { idle.reset(); });
}  // namespace

CurrentTweensScope::CurrentTweensScope(TweenEngine& e) : engine(&e), older(newest) {
    newest = this;
}

CurrentTweensScope::~CurrentTweensScope() {
    // Unlinked wherever it is, so a scope that outlives a newer one never points at it.
    for (CurrentTweensScope** at = &newest; *at != nullptr; at = &(*at)->older) {
        if (*at == this) {
            *at = older;
            return;
        }
    }
}

TweenEngine* CurrentTweensOrNull() {
    return newest != nullptr ? newest->engine : nullptr;
}

TweenEngine& CurrentTweens() {
    if (TweenEngine* engine = CurrentTweensOrNull()) return *engine;
    if (!idle) {
        // Said once a run: a screen built before its engine makes many tweens at a time.
        idle = std::make_unique<TweenEngine>();
        DebugLog::Error("Tweens: no engine is running; tweens made now will never play");
    }
    return *idle;
}
