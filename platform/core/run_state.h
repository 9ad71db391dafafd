#pragma once
// State that lives for the whole process but belongs to one run of the engine: time, the idle
// tween engine, caches, warn-once flags, the game's process-wide events. Each module registers
// how to put its state back as a fresh process would have it; the engine runs the list when it
// is made and when it ends, so a run starts clean and leaves nothing for the next one.
//
// A module defines such state in its own source file beside its registration, so every program
// that uses the state also links its reset. An engine made inside another shares its run.

#include <functional>

class RunState {
  public:
    RunState() = delete;

    /// Adds fn to the reset list; it runs at every reset from now on, in registration order.
    /// Returns true so that a module can register from a namespace-scope initialiser.
    static bool AtReset(std::function<void()> fn);

    /// Runs every registered reset. Called by the engine when it starts and when it ends
    /// (when no other engine is running); tests that use no engine may call it themselves.
    static void Reset();
};
