#pragma once
// Game time and real time as the frame loop advances them. Read anywhere; only the frame loop
// (and tests through it) writes. Inside a fixed step, DeltaTime() is the fixed step length.

#include <cstdint>

class Time {
  public:
    /// Seconds of game time since the engine started (time scale applied).
    static float GameTime() { return static_cast<float>(gameTime); }
    static double GameTimePrecise() { return gameTime; }
    /// Game seconds of this frame (or of this fixed step while one runs).
    static float DeltaTime() { return inFixedStep ? FixedDeltaTime() : deltaTime; }
    /// Seconds of real time since the engine started.
    static float RealTime() { return static_cast<float>(realTime); }
    static double RealTimePrecise() { return realTime; }
    static float RealDeltaTime() { return realDeltaTime; }
    static float TimeScale() { return timeScale; }
    /// Negative scales are treated as 0.
    static void SetTimeScale(float scale) { timeScale = scale < 0 ? 0 : scale; }
    /// Number of the current frame; the first frame is 1. It advances at the very start of a
    /// frame, before input, so everything a frame runs sees the same number.
    static int64_t FrameCount() { return frameCount; }
    /// Fixed physics step in game seconds (50 per second).
    static constexpr float FixedDeltaTime() { return 0.02f; }
    /// Most game time one frame may advance.
    static constexpr float MaxDeltaTime() { return 1.0f / 3.0f; }
    static bool InFixedStep() { return inFixedStep; }

  private:
    friend class Engine;
    static void Reset() {
        gameTime = realTime = 0;
        deltaTime = realDeltaTime = 0;
        timeScale = 1;
        frameCount = 0;
        inFixedStep = false;
    }

    static inline double gameTime = 0;
    static inline double realTime = 0;
    static inline float deltaTime = 0;
    static inline float realDeltaTime = 0;
    static inline float timeScale = 1;
    static inline int64_t frameCount = 0;
    static inline bool inFixedStep = false;
};
