/*
 * Keeps states as indices into their layer's list and looks names up by linear search, while one
 * list of parameters serves all layers. Setup runs from layers to states and parameters to
 * transitions, because AddTransition refuses names that are not there yet. OnFrame hands game time
 * to Advance, which moves the times on, picks a transition through Holds, clears its triggers and
 * calls Enter; Play goes to Enter directly. Layers run in index order, so a trigger consumed by a
 * lower layer is already cleared when a higher one looks at it in the same Advance.
 */
#include "platform/anim/pose_machine.h"

#include <cmath>
#include <string>
#include <utility>

#include "platform/core/vec.h"
#include "platform/device/debug_log.h"
#include "platform/time/time.h"

PoseMachine::PoseMachine() {
    // Layer 0 has to exist from the start, as it is the default layer argument of the other
    // methods.
    AddLayer("Base");
}

int PoseMachine::AddLayer(std::string name, float weight) {
    Layer l;
    l.name = std::move(name);
    layers.push_back(std::move(l));
    // Needs the layer to be in the list already, since the weight is set by index; going this way
    // gives it the same clamping as later changes.
    SetLayerBlend(LayerCount() - 1, weight);
    return LayerCount() - 1;
}

int PoseMachine::FindLayer(std::string_view name) const {
    for (int i = 0; i < LayerCount(); ++i)
        if (layers[static_cast<size_t>(i)].name == name) return i;
    return -1;
}

PoseMachine::Layer* PoseMachine::GetLayer(int layer) {
    // The pointer goes into the vector, so it must not be kept across an AddLayer.
    return layer >= 0 && layer < LayerCount() ? &layers[static_cast<size_t>(layer)] : nullptr;
}

const PoseMachine::Layer* PoseMachine::GetLayer(int layer) const {
    return layer >= 0 && layer < LayerCount() ? &layers[static_cast<size_t>(layer)] : nullptr;
}

void PoseMachine::SetLayerBlend(int layer, float weight) {
    // NaN counts as 0, and a weight of 1.5 is stored as 1.
    if (Layer* l = GetLayer(layer)) l->weight = Clamp01(std::isnan(weight) ? 0.0f : weight);
}

float PoseMachine::LayerBlend(int layer) const {
    const Layer* l = GetLayer(layer);
    return l ? l->weight : 0.0f;
}

int PoseMachine::FindState(const Layer& l, std::string_view name) const {
    for (size_t i = 0; i < l.states.size(); ++i)
        if (l.states[i] == name) return static_cast<int>(i);
    return -1;
}

void PoseMachine::AddState(std::string_view name, int layer) {
    Layer* l = GetLayer(layer);
    if (l == nullptr || FindState(*l, name) >= 0) return;
    l->states.emplace_back(name);
    if (l->state < 0) l->state = 0;
}

bool PoseMachine::HasState(std::string_view name, int layer) const {
    const Layer* l = GetLayer(layer);
    return l && FindState(*l, name) >= 0;
}

void PoseMachine::AddFlag(std::string name, bool initial) {
    // Flags and pulses share one set of names, which lets Holds tell the kind of a condition from
    // its name alone. The empty use keeps these lookups from logging.
    if (Find(name, false, "") || Find(name, true, "")) return;
    parameters.push_back({std::move(name), false, initial});
}

void PoseMachine::AddPulse(std::string name) {
    if (Find(name, false, "") || Find(name, true, "")) return;
    parameters.push_back({std::move(name), true, false});
}

const PoseMachine::Parameter* PoseMachine::Find(std::string_view name, bool trigger,
                                                std::string_view use) const {
    for (const Parameter& p : parameters)
        if (p.name == name && p.trigger == trigger) return &p;
    if (!use.empty())
        DebugLog::Warning("PoseMachine: " + std::string(use) + " of an unknown " +
                          (trigger ? "trigger" : "bool") + " \"" + std::string(name) + "\"");
    return nullptr;
}

PoseMachine::Parameter* PoseMachine::Find(std::string_view name, bool trigger, std::string_view use) {
    // as_const selects the const overload; without it this function would call itself without end.
    return const_cast<Parameter*>(std::as_const(*this).Find(name, trigger, use));
}

bool PoseMachine::AddTransition(std::string_view from, std::string_view to, std::vector<Condition> conditions,
                                float fadeSeconds, int layer) {
    Layer* l = GetLayer(layer);
    if (l == nullptr) {
        DebugLog::Warning("PoseMachine: no layer " + std::to_string(layer) + " for a transition");
        return false;
    }
    Transition t;
    t.from = from.empty() || from == "*" ? -1 : FindState(*l, from);
    t.to = FindState(*l, to);
    // FindState answers -1 for an unknown name, the same value that stands for any state. Without
    // this check a misspelt from would become a transition out of every state.
    if ((t.from < 0 && !(from.empty() || from == "*")) || t.to < 0) {
        DebugLog::Warning("PoseMachine: transition \"" + std::string(from) + "\" -> \"" + std::string(to) +
                          "\" names a state layer \"" + l->name + "\" does not have");
        return false;
    }
    for (const Condition& c : conditions)
        if (!Find(c.parameter, false, "") && !Find(c.parameter, true, "transition condition")) return false;
    t.conditions = std::move(conditions);
    // A negative, NaN or infinite fade becomes 0, which switches at once.
    t.fadeSeconds = fadeSeconds > 0 && std::isfinite(fadeSeconds) ? fadeSeconds : 0.0f;
    l->transitions.push_back(std::move(t));
    return true;
}

void PoseMachine::SetFlag(std::string_view name, bool value) {
    if (Parameter* p = Find(name, false, "SetFlag")) p->value = value;
}

bool PoseMachine::Flag(std::string_view name) const {
    const Parameter* p = Find(name, false, "Flag");
    return p && p->value;
}

void PoseMachine::Pulse(std::string_view name) {
    if (Parameter* p = Find(name, true, "SetIsVolume")) p->value = true;
}

void PoseMachine::ClearPulse(std::string_view name) {
    if (Parameter* p = Find(name, true, "ClearPulse")) p->value = false;
}

bool PoseMachine::PulseSet(std::string_view name) const {
    const Parameter* p = Find(name, true, "PulseSet");
    return p && p->value;
}

// A transition without conditions holds at once, so it fires on the first Advance that reaches it.
// For a trigger the wanted value c.value is not looked at.
bool PoseMachine::Holds(const Transition& t) const {
    for (const Condition& c : t.conditions) {
        if (const Parameter* b = Find(c.parameter, false, "")) {
            if (b->value != c.value) return false;
        } else if (const Parameter* trig = Find(c.parameter, true, "")) {
            if (!trig->value) return false;
        } else {
            return false;
        }
    }
    return true;
}

void PoseMachine::Enter(Layer& l, int state, float fadeSeconds) {
    // Must read l.state before it is overwritten below. Only one old state is remembered: entering
    // C halfway through a fade from A to B fades from B, and A drops out at once.
    l.fadingFrom = fadeSeconds > 0 ? l.state : -1;
    l.fadeLength = fadeSeconds;
    l.fadeTime = 0;
    l.state = state;
    l.stateTime = 0;
}

bool PoseMachine::Play(std::string_view state, int layer, float fadeSeconds) {
    Layer* l = GetLayer(layer);
    const int s = l ? FindState(*l, state) : -1;
    if (s < 0) return false;
    // Conditions are not asked and triggers stay set. Playing the state the layer is already in
    // starts its time again from 0.
    Enter(*l, s, fadeSeconds > 0 && std::isfinite(fadeSeconds) ? fadeSeconds : 0.0f);
    return true;
}

std::string_view PoseMachine::State(int layer) const {
    const Layer* l = GetLayer(layer);
    // The view points into the layer's own string, so copy it if it must outlast an AddState on
    // that layer.
    return l && l->state >= 0 ? std::string_view(l->states[static_cast<size_t>(l->state)])
                              : std::string_view();
}

std::string_view PoseMachine::FadingFrom(int layer) const {
    const Layer* l = GetLayer(layer);
    return l && l->fadingFrom >= 0 ? std::string_view(l->states[static_cast<size_t>(l->fadingFrom)])
                                   : std::string_view();
}

float PoseMachine::Fade(int layer) const {
    const Layer* l = GetLayer(layer);
    if (l == nullptr || l->fadingFrom < 0) return 1;
    // The length is above 0 here, because Enter sets fadingFrom only for a positive fade. A fade
    // of 0.4 s gives 0.25 after 0.1 s.
    return Clamp01(l->fadeTime / l->fadeLength);
}

float PoseMachine::StateTime(int layer) const {
    const Layer* l = GetLayer(layer);
    return l ? l->stateTime : 0.0f;
}

void PoseMachine::Advance(float dt) {
    // The negated comparison also catches NaN. With dt at 0 the times stand still, but transitions
    // are still checked.
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    for (Layer& l : layers) {
        l.stateTime += dt;
        if (l.fadingFrom >= 0) {
            l.fadeTime += dt;
            // Ends the old fade before transitions are looked at, so a fade started below keeps
            // its full length and gets its first time on the next Advance.
            if (l.fadeTime >= l.fadeLength) l.fadingFrom = -1;
        }
        if (l.state < 0) continue;
        const Transition* fired = nullptr;
        for (int pass = 0; pass < 2 && fired == nullptr; ++pass) {
            for (const Transition& t : l.transitions) {
                const bool fromAny = t.from < 0;
                if (fromAny != (pass == 0)) continue;
                // An any-state transition whose flag stays true would otherwise enter its own
                // target again every frame and hold stateTime at 0. A transition that names its
                // from state may lead back to that state.
                if (fromAny ? t.to == l.state : t.from != l.state) continue;
                if (!Holds(t)) continue;
                fired = &t;
                break;
            }
        }
        if (fired == nullptr) continue;
        // Only the triggers of the transition that fired are cleared; one that no transition used
        // stays set for later frames until it is consumed or ClearPulse is called.
        for (const Condition& c : fired->conditions)
            if (Parameter* trig = Find(c.parameter, true, "")) trig->value = false;
        // The new state's own transitions wait for the next Advance, so a chain from A through B
        // to C takes two calls.
        Enter(l, fired->to, fired->fadeSeconds);
    }
}

void PoseMachine::OnFrame() {
    Advance(Time::DeltaTime());
}
