#pragma once
// The raw input both sources hand to Input: one event per press, move, release or focus change,
// in the order they happened, with positions already in window pixels (origin top left, y down).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/core/vec.h"

enum class MouseButton : uint8_t { Left, Right, Middle };
inline constexpr int MOUSE_BUTTON_COUNT = 3;

/// The keys the game reads. Back is the system back key: Escape on a keyboard, the back button
/// of a phone.
enum class Key : uint8_t {
    None,
    Back,
    Enter,
    Space,
    Tab,
    Backspace,
    Up,
    Down,
    Left,
    Right,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    F5,
    Count
};
inline constexpr int KEY_COUNT = static_cast<int>(Key::Count);

/// The key's name as scripts write it ("Back", "Y", "Num3"); "None" for an unknown value.
std::string_view KeyName(Key key);
/// The key of a name, ignoring case; "Escape" and "Esc" name Back. Empty for an unknown name.
std::optional<Key> KeyFromName(std::string_view name);

struct InputEvent {
    enum class Kind : uint8_t {
        MouseDown,
        MouseUp,
        MouseMove,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        FocusLost,
        FocusGained,
    };
    Kind kind = Kind::MouseMove;
    /// Window pixels, for mouse and touch events (a mouse press or release carries the pointer's
    /// position at that moment).
    Vec2 position{};
    MouseButton button = MouseButton::Left;
    int64_t touchId = 0;
    Key key = Key::None;
};

/// Where Input gets its events: a script for tests and replays, or SDL's event queue.
class InputSource {
  public:
    virtual ~InputSource() = default;
    /// Appends the events that happened up to realNow (seconds of real time) to out.
    virtual void Poll(double realNow, std::vector<InputEvent>& out) = 0;
};
