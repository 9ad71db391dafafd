#pragma once
// What the player is pressing this frame: mouse buttons and position, touches with their
// phases, keys. One Input per engine; game code reads Input::Current().
//
// Every frame starts with BeginFrame, which takes the events that happened since the last frame
// from the source (a script or SDL's queue) and applies them in order. Edges last one frame: a
// press and a release that both fall inside one frame report went-down and went-up in that
// frame. A touch shows exactly one phase per frame, so a touch that begins and ends inside one
// frame reports Began in this frame and Ended in the next: the events from the end onwards wait
// one frame (all of them, so their order holds).
//
// Mouse or touch, never both: a device delivers one of them (the SDL source drops the mouse
// events SDL makes up from touches and the touches it makes up from the mouse), and the game's
// controls read the mouse on a desktop and touches everywhere else.
//
// Positions are window pixels, origin at the top left, y down.
//
// Input(Engine&) is the one place input meets the frame loop; an engine has exactly one
// (Input::BoundTo), and making a second ends the program with a line on stderr. Losing the focus
// releases every button and key and cancels every touch. Sources: SdlInput, InputScript,
// InputStandIn (one source heard in place of a device that is kept and polled: the autoplay's hand
// in a window) and InputRecorder/InputReplay (input_recording.h).

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/input/input_event.h"

class Engine;

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Cancelled };

struct Touch {
    int64_t id = 0;
    Vec2 position{};
    /// Movement since the last frame (zero in the frame it began).
    Vec2 delta{};
    TouchPhase phase = TouchPhase::Began;
};

class Input {
  public:
    /// A free-standing input (tests drive BeginFrame themselves).
    Input();
    /// The input of engine: Input::Current() while engine is current; its BeginFrame is work of
    /// the engine's Input phase. Make it before attaching other work to that phase (work runs in
    /// attach order, so later work sees this frame's input), and let it die before the engine.
    /// This constructor is the one place input meets the frame loop. An engine has one input:
    /// making a second one for an engine that has one (a window's, say) ends the program with a
    /// line on stderr, since the game would read the new one while the device feeds the old.
    explicit Input(Engine& engine);
    ~Input();
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    /// The input of the current engine; an idle one (nothing pressed, ever) when it has none.
    static Input& Current();
    /// The input bound to engine, or null while it has none.
    static Input* BoundTo(const Engine& engine);

    /// Replaces the source; events the old one delivered but this frame did not apply are kept.
    void SetSource(std::unique_ptr<InputSource> source);
    template <class T, class... A>
    T& UseSource(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T& ref = *s;
        SetSource(std::move(s));
        return ref;
    }
    InputSource* Source() const { return source.get(); }
    /// Hands the source over (none is left); events it delivered that no frame applied yet stay.
    std::unique_ptr<InputSource> TakeSource() { return std::move(source); }

    /// Starts a frame at realNow seconds of real time: ends last frame's edges, polls the source
    /// and applies what happened since.
    void BeginFrame(double realNow);

    bool MouseWentDown(MouseButton b = MouseButton::Left) const { return mouse[Index(b)].wentDown; }
    bool MouseWentUp(MouseButton b = MouseButton::Left) const { return mouse[Index(b)].wentUp; }
    bool MouseHeld(MouseButton b = MouseButton::Left) const { return mouse[Index(b)].held; }
    Vec2 MousePosition() const { return mousePosition; }

    /// Touches of this frame in the order they began, those that ended or were cancelled this
    /// frame included (they are gone next frame).
    int TouchCount() const { return static_cast<int>(touches.size()); }
    const Touch& GetTouch(int index) const { return touches.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& Touches() const { return touches; }
    /// The touch with this id this frame, or null.
    const Touch* FindTouch(int64_t id) const;

    bool KeyWentDown(Key k) const { return keys[Index(k)].wentDown; }
    bool KeyWentUp(Key k) const { return keys[Index(k)].wentUp; }
    bool KeyHeld(Key k) const { return keys[Index(k)].held; }
    /// The back key went down this frame.
    bool BackPressed() const { return KeyWentDown(Key::Back); }

    /// Multi-touch (on by default): while off, a finger that goes down while another is down is
    /// not reported at all, so only the first touch is seen. A device-wide switch, back on when
    /// an engine starts or ends.
    static void SetMultiTouch(bool enabled);
    static bool MultiTouch();

    /// Whether the window has the focus. Losing it releases every button and key and cancels
    /// every touch, so nothing stays held while the player is away.
    bool HasFocus() const { return focus; }

  private:
    struct Button {
        bool wentDown = false, wentUp = false, held = false;
    };
    static size_t Index(MouseButton b) { return static_cast<size_t>(b); }
    static size_t Index(Key k) {
        const auto i = static_cast<size_t>(k);
        return i < static_cast<size_t>(KEY_COUNT) ? i : 0;
    }
    /// Applies one event; false when it must wait for the next frame (see the header comment).
    bool Apply(const InputEvent& e);
    Touch* Find(int64_t id);
    static bool Live(const Touch& t) {
        return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Cancelled;
    }
    void Press(Button& b);
    void Release(Button& b);

    std::unique_ptr<InputSource> source;
    std::vector<InputEvent> pending;
    std::array<Button, MOUSE_BUTTON_COUNT> mouse{};
    std::array<Button, KEY_COUNT> keys{};
    std::vector<Touch> touches;
    std::vector<Vec2> touchFrameStart;  // position of each touch when the frame began
    Vec2 mousePosition{};
    bool focus = true;

    Engine* engine = nullptr;
    std::shared_ptr<EngineContext> context;  // where this input entered itself (engine_context.h)
    PhaseSlot phaseSlot;
};
