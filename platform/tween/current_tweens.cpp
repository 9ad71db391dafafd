// Kept apart from tween_engine.cpp: only code that reaches the running engine links the engine.
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"
#include "platform/tween/tween_engine.h"

TweenEngine& CurrentTweens() {
    if (Engine* engine = Engine::CurrentOrNull()) return engine->Tweens();
    static TweenEngine idle;
    DebugLog::Error("Tweens: no engine is running; this tween will never play");
    return idle;
}
