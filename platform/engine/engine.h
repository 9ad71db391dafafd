#pragma once
// The engine: owns the scenes and the shared services and runs one frame in a fixed order
// (RunFrame). One engine is current at a time; game code reaches it through Engine::Current().

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/engine/scene_manager.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"

class TweenEngine;

class Engine {
  public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The current engine; only valid while one exists.
    static Engine& Current();
    static Engine* CurrentOrNull();

    SceneManager& Scenes() { return scenes; }
    TweenEngine& Tweens() { return *tweens; }

    /// Hooks for the services the engine does not own (input, physics, render); each runs at
    /// its step of the frame.
    std::function<void()> OnInput;        // step 1
    std::function<void()> OnPhysicsStep;  // step 3, after the fixed-step hooks, once per step
    std::function<void()> OnRender;       // step 8

    /// Runs one frame: realDelta seconds of real time passed since the last one.
    void RunFrame(float realDelta);
    /// Headless frames of 1/60 s.
    void RunFrames(int count);
    /// Runs headless frames until pred() holds or maxFrames ran; returns whether it held.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames);

    static constexpr float kHeadlessFrame = 1.0f / 60.0f;

  private:
    void Tick(float realDelta);
    void RunFixedSteps();

    SceneManager scenes;
    std::unique_ptr<TweenEngine> tweens;
    CurrentTweensScope tweensInstalled;  // CurrentTweens() answers ours while we exist
    double fixedAccumulator = 0;
    uint64_t passCount = 0;  // numbers the frame walks, see Scene::RunUpdates
    Engine* previous = nullptr;
};
