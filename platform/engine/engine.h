#pragma once
// The engine: owns the scenes and the shared services and runs one frame in a fixed order
// (RunFrame). One engine is current at a time; game code reaches it through Engine::Current().

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/scene_manager.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"

class TweenEngine;

/// The places in a frame where services the engine does not own do their work, in frame order
/// (see Engine::RunFrame for where each sits among the scene's hooks).
enum class FramePhase : uint8_t {
    Input,          // devices polled, touches gathered
    Physics,        // once per fixed step, after every OnStep: the physics world advances
    Contacts,       // once per fixed step, after Physics: volume and hit hooks are delivered
    TouchDispatch,  // touches hit-tested against the UI as last drawn, clicks delivered
    UiLayout,       // after OnLateFrame: UI rects laid out for drawing
    Render,         // the frame is drawn (and sound advanced)
};
inline constexpr int kFramePhaseCount = static_cast<int>(FramePhase::Render) + 1;
std::string_view FramePhaseName(FramePhase phase);

/// Identifies work attached to a phase; harmless to detach twice or after the engine changed.
struct PhaseSlot {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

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
    /// Unique to this engine for the whole process (an address may be reused by a later engine).
    uint64_t Serial() const { return serial; }

    /// Attaches work to a phase; work attached to one phase runs in the order it was attached.
    /// Work attached while its phase runs first runs the next time the phase comes.
    PhaseSlot Attach(FramePhase phase, std::function<void()> work);
    /// Detaches attached work; work detached while its phase runs (itself included) is not
    /// called again.
    void Detach(PhaseSlot slot);

    /// Destroys every object of both scenes at once, their destroy hooks included, until both are
    /// empty; the engine stays usable. The engine's own end does this first; an owner whose
    /// services (an input, a physics world, an interface) the objects use calls it before those
    /// services go, so the destroy hooks still find them.
    void ClearScenes();

    /// Runs one frame: realDelta seconds of real time passed since the last one.
    void RunFrame(float realDelta);
    /// Headless frames of 1/60 s.
    void RunFrames(int count);
    /// Runs headless frames until pred() holds or maxFrames ran; returns whether it held.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames);

    static constexpr float kHeadlessFrame = 1.0f / 60.0f;
    /// The most fixed steps one frame runs. A frame that would need more (a slow frame, a high
    /// time scale) runs this many and lets game time fall behind by the rest, so a slow frame
    /// slows the game instead of making the next frame slower still.
    static constexpr int kMaxStepsPerFrame = 10;

  private:
    void Tick(float realDelta);
    void RunFixedSteps();
    void RunPhase(FramePhase phase);

    struct PhaseWork {
        uint64_t id;
        std::function<void()> work;
        bool detached = false;
    };
    std::vector<PhaseWork> phases[kFramePhaseCount];
    uint64_t lastPhaseSlot = 0;
    int phaseDepth = 0;           // phases running (a phase's work may run a frame of its own in tests)
    bool phasesDetached = false;  // detached work waits for the phases to finish

    SceneManager scenes;
    std::unique_ptr<TweenEngine> tweens;
    CurrentTweensScope tweensInstalled;  // CurrentTweens() answers ours while we exist
    double fixedAccumulator = 0;
    bool stepCapBiting = false;  // the step cap bit last frame: log only when it starts
    uint64_t passCount = 0;      // numbers the frame walks, see Scene::RunFrameHooks
    Engine* previous = nullptr;
    uint64_t serial;
};
