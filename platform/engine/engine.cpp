#include "platform/engine/engine.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/time/time.h"
#include "platform/tween/tween_engine.h"

namespace {
Engine* current = nullptr;
}

Engine::Engine() : tweens(std::make_unique<TweenEngine>()), tweensInstalled(*tweens), previous(current) {
    // A run starts from what a fresh process would hold (an engine made inside another one
    // shares its run).
    if (previous == nullptr) RunState::Reset();
    Time::Reset();
    static uint64_t engines = 0;
    serial = ++engines;
    current = this;
}

Engine::~Engine() {
    // Scenes go first so destroy hooks still find the engine and its tweens.
    ClearScenes();
    tweens->KillAll();
    current = previous;
    // Nothing of this run is left for the next one.
    if (previous == nullptr) {
        RunState::Reset();
        Time::Reset();
    }
}

void Engine::ClearScenes() {
    // A hook in one scene may create objects in the other: repeat until both are empty.
    do {
        scenes.Active().DestroyAll();
        scenes.Persistent().DestroyAll();
    } while (scenes.Active().ObjectCount() > 0);
}

Engine& Engine::Current() {
    assert(current != nullptr && "no engine exists");
    return *current;
}

Engine* Engine::CurrentOrNull() {
    return current;
}

std::string_view FramePhaseName(FramePhase phase) {
    switch (phase) {
        case FramePhase::Input:
            return "Input";
        case FramePhase::Physics:
            return "Physics";
        case FramePhase::Contacts:
            return "Contacts";
        case FramePhase::TouchDispatch:
            return "TouchDispatch";
        case FramePhase::UiLayout:
            return "UiLayout";
        case FramePhase::Render:
            return "Render";
    }
    return "?";
}

PhaseSlot Engine::Attach(FramePhase phase, std::function<void()> work) {
    const auto index = static_cast<size_t>(phase);
    if (index >= static_cast<size_t>(kFramePhaseCount) || !work) return {};
    phases[index].push_back({++lastPhaseSlot, std::move(work)});
    return {lastPhaseSlot};
}

void Engine::Detach(PhaseSlot slot) {
    if (!slot) return;
    for (auto& list : phases)
        for (PhaseWork& w : list)
            if (w.id == slot.id) w.detached = true;
    phasesDetached = true;
    if (phaseDepth == 0) {
        for (auto& list : phases) std::erase_if(list, [](const PhaseWork& w) { return w.detached; });
        phasesDetached = false;
    }
}

void Engine::RunPhase(FramePhase phase) {
    auto& list = phases[static_cast<size_t>(phase)];
    ++phaseDepth;
    // By index up to the size seen now: work may attach more (next time) or detach (skipped);
    // the callable itself stays put until the phases are done, so it may detach itself.
    for (size_t i = 0, n = list.size(); i < n; ++i)
        if (!list[i].detached) list[i].work();
    if (--phaseDepth == 0 && phasesDetached) {
        for (auto& l : phases) std::erase_if(l, [](const PhaseWork& w) { return w.detached; });
        phasesDetached = false;
    }
}

// One frame, in the order every system relies on.
void Engine::RunFrame(float realDelta) {
    // The frame is numbered before anything runs in it: a routine started from input (a click)
    // records this frame, so its NextFrame means the next one.
    ++Time::frameCount;
    // 1. Input.
    RunPhase(FramePhase::Input);
    // 2. Time.
    Tick(realDelta);
    // 3. Fixed steps: fixed-step hooks, then physics, then its contacts, once per step.
    RunFixedSteps();
    // 4. Touches against the UI the player saw (laid out and drawn last frame).
    RunPhase(FramePhase::TouchDispatch);
    // 5. Before-first-frame hooks of new components, then every-frame hooks.
    scenes.ForEachScene([](Scene& s) { s.RunReadyHooks(); });
    const uint64_t updatePass = ++passCount;
    scenes.ForEachScene([&](Scene& s) { s.RunFrameHooks(updatePass); });
    // 6. Routines whose wait is over.
    scenes.Routines().ResumeWaiting();
    // 7. Value animations (game time; delayed calls on real time).
    tweens->Advance(Time::deltaTime, Time::realDeltaTime);
    // 8. Late-frame hooks (the sound manager starts this frame's effects here).
    const uint64_t latePass = ++passCount;
    scenes.ForEachScene([&](Scene& s) { s.RunLateFrameHooks(latePass); });
    // 9. UI layout, then drawing.
    RunPhase(FramePhase::UiLayout);
    RunPhase(FramePhase::Render);
    // 10. End of frame: end-of-frame routines, destruction, a requested scene load.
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
    const double step = Time::FixedDeltaTime();
    // Game time this frame may cover without passing the step cap; the rest is dropped from the
    // frame's game delta (and from game time), so everything on game time slows alike.
    const double room = kMaxStepsPerFrame * step - fixedAccumulator + 1e-9;
    if (Time::deltaTime > room) {
        const double dropped = Time::deltaTime - room;
        Time::deltaTime = static_cast<float>(room);
        Time::gameTime -= dropped;
        if (!stepCapBiting)
            DebugLog::Warning("Engine: a frame needed more than " + std::to_string(kMaxStepsPerFrame) +
                              " physics steps; game time slows down until frames catch up");
        stepCapBiting = true;
    } else {
        stepCapBiting = false;
    }
    fixedAccumulator += Time::deltaTime;
    // Game time as the steps see it runs behind the frame's, as one step follows another.
    const double frameEnd = Time::gameTime;
    Time::inFixedStep = true;
    while (fixedAccumulator >= step - 1e-9) {
        fixedAccumulator -= step;
        Time::gameTime = frameEnd - fixedAccumulator;
        const uint64_t fixedPass = ++passCount;
        scenes.ForEachScene([&](Scene& s) { s.RunStepHooks(fixedPass); });
        RunPhase(FramePhase::Physics);
        RunPhase(FramePhase::Contacts);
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
