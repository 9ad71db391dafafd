#include "platform/engine/engine.h"

#include "platform/time/time.h"

#include <algorithm>
#include <cassert>

#include "platform/tween/tween_engine.h"

namespace {
Engine* current = nullptr;
}

Engine::Engine() : tweens(std::make_unique<TweenEngine>()), previous(current) {
    Time::Reset();
    current = this;
}

Engine::~Engine() {
    // Scenes go first so destroy hooks still find the engine and its tweens. A hook in one scene
    // may create objects in the other: repeat until both are empty.
    do {
        scenes.Active().DestroyAll();
        scenes.Persistent().DestroyAll();
    } while (scenes.Active().ObjectCount() > 0);
    tweens->KillAll();
    current = previous;
}

Engine& Engine::Current() {
    assert(current != nullptr && "no engine exists");
    return *current;
}

Engine* Engine::CurrentOrNull() {
    return current;
}

// One frame, in the order every system relies on.
void Engine::RunFrame(float realDelta) {
    // The frame is numbered before anything runs in it: a routine started from input (a click)
    // records this frame, so its NextFrame means the next one.
    ++Time::frameCount;
    // 1. Input.
    if (OnInput) OnInput();
    // 2. Time.
    Tick(realDelta);
    // 3. Fixed steps: fixed-step hooks, then physics (which delivers contacts).
    RunFixedSteps();
    // 4. Before-first-frame hooks of new components, then every-frame hooks.
    scenes.ForEachScene([](Scene& s) { s.RunStarts(); });
    const uint64_t updatePass = ++passCount;
    scenes.ForEachScene([&](Scene& s) { s.RunUpdates(updatePass); });
    // 5. Routines whose wait is over.
    scenes.Routines().ResumeWaiting();
    // 6. Value animations (game time; delayed calls on real time).
    tweens->Advance(Time::deltaTime, Time::realDeltaTime);
    // 7. Late-frame hooks (the sound manager starts this frame's effects here).
    const uint64_t latePass = ++passCount;
    scenes.ForEachScene([&](Scene& s) { s.RunLateUpdates(latePass); });
    // 8. Render.
    if (OnRender) OnRender();
    // 9. End of frame: end-of-frame routines, destruction, a requested scene load.
    scenes.Routines().ResumeEndOfFrame();
    scenes.ForEachScene([](Scene& s) { s.ProcessDestroyed(); });
    scenes.ProcessPendingLoad();
}

void Engine::Tick(float realDelta) {
    realDelta = std::max(realDelta, 0.0f);
    Time::realDeltaTime = realDelta;
    Time::realTime += realDelta;
    Time::deltaTime = std::min(realDelta * Time::timeScale, Time::MaxDeltaTime());
    Time::gameTime += Time::deltaTime;
}

void Engine::RunFixedSteps() {
    fixedAccumulator += Time::deltaTime;
    const double step = Time::FixedDeltaTime();
    // Game time as the steps see it runs behind the frame's, as one step follows another.
    const double frameEnd = Time::gameTime;
    Time::inFixedStep = true;
    while (fixedAccumulator >= step - 1e-9) {
        fixedAccumulator -= step;
        Time::gameTime = frameEnd - fixedAccumulator;
        const uint64_t fixedPass = ++passCount;
        scenes.ForEachScene([&](Scene& s) { s.RunFixedUpdates(fixedPass); });
        if (OnPhysicsStep) OnPhysicsStep();
    }
    Time::inFixedStep = false;
    Time::gameTime = frameEnd;
}

void Engine::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame(kHeadlessFrame);
}

bool Engine::RunUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        RunFrame(kHeadlessFrame);
    }
    return pred();
}
