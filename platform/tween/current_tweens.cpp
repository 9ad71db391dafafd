// Kept apart from tween_engine.cpp: only code that reaches the running engine links the engine.
#include <memory>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/tween/tween_engine.h"

namespace {
// Takes the tweens made while no engine runs; they never play, and a run drops them.
std::unique_ptr<TweenEngine> idle;
const bool idleReset = RunState::AtReset([] { idle.reset(); });
}  // namespace

TweenEngine& CurrentTweens() {
    if (Engine* engine = Engine::CurrentOrNull()) return engine->Tweens();
    if (!idle) idle = std::make_unique<TweenEngine>();
    DebugLog::Error("Tweens: no engine is running; this tween will never play");
    return *idle;
}
