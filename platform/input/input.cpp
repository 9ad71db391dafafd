/*
 * Turns queued input events into one steady picture per frame of the mouse, keys and touches.
 * BeginFrame ends the last frame's edges, polls the source into a queue and applies events until
 * Apply refuses one; that event and those behind it wait for the next frame. An Input made for an
 * engine enters the engine's shared context, where Current finds it, and has BeginFrame run in the
 * Input phase. The multi-touch switch is shared by the whole process.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/run_state.h"
#include "platform/engine/engine.h"
#include "platform/time/time.h"

namespace {
bool multiTouch = true;
const bool multiTouchReset = RunState::AtReset([] { multiTouch = true; });
}  // namespace

void Input::SetMultiTouch(bool enabled) {
    (void)multiTouchReset;
    multiTouch = enabled;
}

bool Input::MultiTouch() {
    return multiTouch;
}

namespace {

// Indexed by the numeric value of Key, so the names must stay in the order of that enum.
constexpr std::string_view KEY_NAMES[KEY_COUNT] = {
    "None", "Back", "Enter", "Space", "Tab",  "Backspace", "Up",   "Down", "Left", "Right", "A",  "B",
    "C",    "D",    "E",     "F",     "G",    "H",         "I",    "J",    "K",    "L",     "M",  "N",
    "O",    "P",    "Q",     "R",     "S",    "T",         "U",    "V",    "W",    "X",     "Y",  "Z",
    "Num0", "Num1", "Num2",  "Num3",  "Num4", "Num5",      "Num6", "Num7", "Num8", "Num9",  "F5",
};

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

std::string_view KeyName(Key key) {
    const auto i = static_cast<size_t>(key);
    return i < static_cast<size_t>(KEY_COUNT) ? KEY_NAMES[i] : KEY_NAMES[0];
}

std::optional<Key> KeyFromName(std::string_view name) {
    if (SameIgnoringCase(name, "Escape") || SameIgnoringCase(name, "Esc")) return Key::Back;
    // Starts at 1, so the text "None" gives no key instead of Key::None.
    for (int i = 1; i < KEY_COUNT; ++i)
        if (SameIgnoringCase(name, KEY_NAMES[i])) return static_cast<Key>(i);
    return std::nullopt;
}

Input::Input() = default;

Input::Input(Engine& e) : engine(&e), context(e.SharedContext()) {
    if (BoundTo(e) != nullptr) {
        // Input::Current() would answer the newer one while the device's events feed the older:
        // the game would see nothing. Reuse the engine's input (BoundTo) instead.
        std::fprintf(stderr,
                     "upfloat: a second Input made for an engine that already has its input; "
                     "feed the one it has (Input::BoundTo)\n");
        std::abort();
    }
    context->input.Enter(this);
    phaseSlot = e.Attach(FramePhase::Input, [this] {
        // Real time as the last frame left it: this frame's delta is not known yet.
        BeginFrame(Time::RealTimePrecise());
    });
}

Input::~Input() {
    if (engine == nullptr) return;
    // The attached work captured this object, so it must be detached before the object goes; the
    // engine must still be alive here.
    engine->Detach(phaseSlot);
    context->input.Leave(this);
}

Input* Input::BoundTo(const Engine& e) {
    return e.Context().input.Newest();
}

Input& Input::Current() {
    // One free-standing instance shared by callers that find no engine or no bound input; no
    // engine phase drives it.
    static Input idle;
    const Engine* e = Engine::CurrentOrNull();
    Input* input = e != nullptr ? BoundTo(*e) : nullptr;
    return input != nullptr ? *input : idle;
}

void Input::SetSource(std::unique_ptr<InputSource> s) {
    source = std::move(s);
}

const Touch* Input::FindTouch(int64_t id) const {
    for (const Touch& t : touches)
        if (t.id == id) return &t;
    return nullptr;
}

Touch* Input::Find(int64_t id) {
    for (Touch& t : touches)
        if (t.id == id) return &t;
    return nullptr;
}

void Input::BeginFrame(double realNow) {
    // Only the edges end here; held lasts until a release.
    for (Button& b : mouse) b.wentDown = b.wentUp = false;
    for (Button& b : keys) b.wentDown = b.wentUp = false;
    // Ended touches stayed readable for one frame and go now, before the start positions are
    // recorded, so that touchFrameStart[i] belongs to touches[i].
    std::erase_if(touches, [](const Touch& t) { return !Live(t); });
    touchFrameStart.clear();
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.delta = {};
        touchFrameStart.push_back(t.position);
    }

    // The queue may still hold events that waited, so a source has to add behind them to keep the
    // order.
    if (source) source->Poll(realNow, pending);
    // If one finger's down and up arrive together, the down is applied and the up refused: applied
    // is 1, and the up is first in line next frame, when the touch is no longer Began.
    size_t applied = 0;
    while (applied < pending.size() && Apply(pending[applied])) ++applied;
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(applied));

    // Delta spans the whole frame, however many moves it had: from x 10 through 14 to 20 gives 10.
    // Apply only appends touches, so the indexes still match; a touch that began this frame keeps
    // its zero delta.
    for (size_t i = 0; i < touches.size(); ++i) {
        Touch& t = touches[i];
        if (t.phase == TouchPhase::Began) continue;
        t.delta = i < touchFrameStart.size() ? t.position - touchFrameStart[i] : Vec2{};
    }
}

void Input::Press(Button& b) {
    b.wentDown = true;
    b.held = true;
}

void Input::Release(Button& b) {
    // An up without a held press makes no edge, such as a key's real release arriving after a
    // focus loss already let it go.
    if (!b.held) return;
    b.wentUp = true;
    b.held = false;
}

// Refuses an event that would give a touch a second phase this frame. Each refusal comes before
// any state changes, so the same event can be applied afresh next frame.
bool Input::Apply(const InputEvent& e) {
    using Kind = InputEvent::Kind;
    switch (e.kind) {
        case Kind::MouseDown:
            mousePosition = e.position;
            Press(mouse[Index(e.button)]);
            return true;
        case Kind::MouseUp:
            mousePosition = e.position;
            Release(mouse[Index(e.button)]);
            return true;
        case Kind::MouseMove:
            mousePosition = e.position;
            return true;
        case Kind::TouchDown: {
            Touch* t = Find(e.touchId);
            // Only live touches block a new finger; one that ended earlier this frame does not.
            if (t == nullptr && !multiTouch && std::any_of(touches.begin(), touches.end(), Live))
                return true;  // a second finger: never seen, nor its moves and its release
            if (t == nullptr) {
                touches.push_back(Touch{e.touchId, e.position, {}, TouchPhase::Began});
                return true;
            }
            // The same finger again after it ended this frame: its new life starts next frame.
            if (!Live(*t)) return false;
            // A second down without an up in between: the finger is still there, it moved.
            if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
            t->position = e.position;
            return true;
        }
        case Kind::TouchMove: {
            Touch* t = Find(e.touchId);
            if (t == nullptr || !Live(*t)) return true;
            // Began outlasts moves in its own frame, though the position still follows them. A
            // move to the same place leaves the touch Stationary.
            if (t->phase != TouchPhase::Began && !(e.position == t->position)) t->phase = TouchPhase::Moved;
            t->position = e.position;
            return true;
        }
        case Kind::TouchUp:
        case Kind::TouchCancel: {
            Touch* t = Find(e.touchId);
            if (t == nullptr || !Live(*t)) return true;
            if (t->phase == TouchPhase::Began) return false;
            t->phase = e.kind == Kind::TouchUp ? TouchPhase::Ended : TouchPhase::Cancelled;
            // A cancelled touch keeps its last known position; the event's own is ignored.
            if (e.kind == Kind::TouchUp) t->position = e.position;
            return true;
        }
        case Kind::KeyDown:
            if (e.key != Key::None) Press(keys[Index(e.key)]);
            return true;
        case Kind::KeyUp:
            if (e.key != Key::None) Release(keys[Index(e.key)]);
            return true;
        case Kind::FocusLost:
            // A touch that began this frame is cancelled next frame, with the rest of the loss.
            for (const Touch& t : touches)
                if (t.phase == TouchPhase::Began) return false;
            focus = false;
            // Only buttons that were held report wentUp here.
            for (Button& b : mouse) Release(b);
            for (Button& b : keys) Release(b);
            for (Touch& t : touches)
                if (Live(t)) t.phase = TouchPhase::Cancelled;
            return true;
        case Kind::FocusGained:
            focus = true;
            return true;
    }
    // A kind the switch does not handle counts as applied, so it cannot hold up the events behind
    // it.
    return true;
}
