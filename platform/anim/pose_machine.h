#pragma once
// Which pose a character is in: a state machine per layer, driven by named parameters.
//
// Each layer has named states (the first one added is where it starts) and transitions from a
// state, or from any state, to another. A transition fires when all its conditions hold: bool
// parameters at a wanted value, and triggers that are set. Firing consumes the triggers it
// needed. Each frame every layer checks its transitions once, those from any state first, then
// those of its state, in the order they were added; at most one fires per layer and frame. A
// transition from any state never fires into the state the layer is already in.
//
// A transition with a fade time starts a crossfade: the layer is in the new state at once
// (State() names it) while the old one fades out over the fade time (FadingFrom(), Fade()).
// Layer weights say how much of each layer shows over the ones below; the visible poses come
// with the renderer.

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/component.h"

class PoseMachine : public Component {
  public:
    struct Condition {
        std::string parameter;
        bool value = true;  // for a bool; a trigger holds when set
    };
    struct Transition {
        int from = -1;  // -1: any state
        int to = 0;
        std::vector<Condition> conditions;
        float fadeSeconds = 0;
    };

    PoseMachine();

    /// Adds a layer (the base layer 0 exists from the start); returns its index.
    int AddLayer(std::string name, float weight = 1);
    int LayerCount() const { return static_cast<int>(layers.size()); }
    /// Layer index by name, -1 when there is none.
    int FindLayer(std::string_view name) const;
    /// 0..1; out-of-range layers are ignored.
    void SetLayerBlend(int layer, float weight);
    float LayerBlend(int layer) const;

    /// Adds a state to a layer; the first state of a layer is where it starts. Adding a name
    /// twice keeps the first.
    void AddState(std::string_view name, int layer = 0);
    bool HasState(std::string_view name, int layer = 0) const;

    void AddFlag(std::string name, bool initial = false);
    void AddPulse(std::string name);

    /// Adds a transition; from "" (or "*") means any state. Unknown states or parameters log one
    /// line and add nothing; returns whether it was added.
    bool AddTransition(std::string_view from, std::string_view to, std::vector<Condition> conditions,
                       float fadeSeconds = 0, int layer = 0);

    /// Setting or reading a parameter that was never added logs one line and does nothing.
    void SetFlag(std::string_view name, bool value);
    bool Flag(std::string_view name) const;
    void Pulse(std::string_view name);
    void ClearPulse(std::string_view name);
    bool PulseSet(std::string_view name) const;

    /// Moves a layer to a state at once, or with a fade; false for an unknown state.
    bool Play(std::string_view state, int layer = 0, float fadeSeconds = 0);

    /// The state a layer is in ("" for a layer without states).
    std::string_view State(int layer = 0) const;
    /// The state fading out, "" when no crossfade runs.
    std::string_view FadingFrom(int layer = 0) const;
    /// Progress of the crossfade, 0..1 (1 when none runs).
    float Fade(int layer = 0) const;
    /// Seconds of game time in the current state.
    float StateTime(int layer = 0) const;

    /// Checks transitions and moves fades on by dt seconds (OnFrame calls it with game time).
    void Advance(float dt);
    void OnFrame() override;

  private:
    struct Parameter {
        std::string name;
        bool trigger = false;
        bool value = false;
    };
    struct Layer {
        std::string name;
        float weight = 1;
        std::vector<std::string> states;
        std::vector<Transition> transitions;
        int state = -1;
        int fadingFrom = -1;
        float fadeLength = 0;
        float fadeTime = 0;
        float stateTime = 0;
    };
    Layer* GetLayer(int layer);
    const Layer* GetLayer(int layer) const;
    int FindState(const Layer& l, std::string_view name) const;
    Parameter* Find(std::string_view name, bool trigger, std::string_view use);
    const Parameter* Find(std::string_view name, bool trigger, std::string_view use) const;
    bool Holds(const Transition& t) const;
    void Enter(Layer& l, int state, float fadeSeconds);

    std::vector<Layer> layers;
    std::vector<Parameter> parameters;
};
