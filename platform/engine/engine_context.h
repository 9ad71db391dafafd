#pragma once
// What one engine's frame works with, in one place. Every service that belongs to an engine
// enters itself here when it is made for that engine and leaves when it goes; code that needs
// "the X of the running engine" asks Engine::Current().Context() (or the service's own Current(),
// which reads the same slot).
//
//   Slot      Holds                          Set by                                 Read by
//   input     the engine's one Input         Input(Engine&) / ~Input                Input::Current()
//   physics   its physics worlds, newest     PhysicsWorld(Engine&) / ~PhysicsWorld  PhysicsWorld::Current(),
//             last (the newest steps)                                               the Physics and Contacts phases
//   ui        its UI systems, newest last    UiSystem(Engine&) / ~UiSystem          UiSystem::Current()
//   tweens    the engine's own TweenEngine   the Engine (for its whole life)        Engine::Tweens(); CurrentTweens()
//                                                                                   answers it through the scope the
//                                                                                   engine installs (the tween module
//                                                                                   sits below the engine)
//
// Sound is not here on purpose: a process has one sound device, shared by every engine it makes
// (AudioSystem::Current()). The context lives as long as the engine or the last service that
// entered it, whichever is later, so a service that outlives its engine leaves safely.

#include <algorithm>
#include <cstdint>
#include <vector>

class Input;
class PhysicsWorld;
class UiSystem;
class TweenEngine;

/// Services of one kind made for an engine, oldest first; the newest answers.
template <class T>
class ContextSlot {
  public:
    T* Newest() const { return items.empty() ? nullptr : items.back(); }
    void Enter(T* item) { items.push_back(item); }
    /// Harmless for an item that never entered.
    void Leave(T* item) { std::erase(items, item); }
    /// The kind's per-frame work was attached to the engine: attach it once per engine.
    bool workAttached = false;

  private:
    std::vector<T*> items;
};

struct EngineContext {
    ContextSlot<Input> input;
    ContextSlot<PhysicsWorld> physics;
    ContextSlot<UiSystem> ui;
    TweenEngine* tweens = nullptr;
};
