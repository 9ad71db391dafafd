/*
 * Turns SDL events into the engine's input events and holds them until the next poll. Feed queues
 * mouse, touch, key and focus events at once, while controller events mostly change the state of
 * gamepad, which makes its mouse events only when Poll advances it. Both kinds meet in one queue,
 * which Poll hands over and empties. Mouse, touch and controller positions all depend on the sizes
 * given to SetWindowSize, so these must be set before events are fed.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>

namespace {

using Kind = InputEvent::Kind;

std::optional<MouseButton> ButtonOf(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return MouseButton::Left;
        case SDL_BUTTON_RIGHT:
            return MouseButton::Right;
        case SDL_BUTTON_MIDDLE:
            return MouseButton::Middle;
        default:
            return std::nullopt;
    }
}

// Letters and digits are mapped by their offset, so SDLK_c becomes Key::A + 2. This needs A to Z
// and Num0 to Num9 to stay contiguous and in order in Key.
Key KeyOf(SDL_Keycode sym) {
    if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9) return static_cast<Key>(static_cast<int>(Key::Num0) + (sym - SDLK_0));
    switch (sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Enter;
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_TAB:
            return Key::Tab;
        case SDLK_BACKSPACE:
            return Key::Backspace;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_F5:
            return Key::F5;
        default:
            return Key::None;
    }
}

}  // namespace

// Sizes of at least 1 keep the division in FromWindow away from zero, for instance when a window
// reports a size of 0.
void SdlInput::SetWindowSize(Vec2 window, Vec2 pixels) {
    // Also refuses NaN: a comparison with it is false.
    auto atLeastOne = [](float v) { return v >= 1 ? v : 1.0f; };
    windowSize = {atLeastOne(window.x), atLeastOne(window.y)};
    pixelSize = {atLeastOne(pixels.x), atLeastOne(pixels.y)};
}

// With a window of 800x600 units and 1600x1200 pixels, a mouse at (100, 50) becomes (200, 100).
Vec2 SdlInput::FromWindow(float x, float y) const {
    return {x * pixelSize.x / windowSize.x, y * pixelSize.y / windowSize.y};
}

// Events that give nothing to queue leave by return; a break leads to the push at the end.
void SdlInput::Feed(const SDL_Event& event) {
    InputEvent e;
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) return;
            auto button = ButtonOf(event.button.button);
            if (!button) return;
            e.kind = event.type == SDL_MOUSEBUTTONDOWN ? Kind::MouseDown : Kind::MouseUp;
            e.button = *button;
            e.position = FromWindow(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
            // The controller's cursor is told of clicks as well as motion, in pixels, the unit
            // Advance works in.
            gamepad.FollowMouse(e.position);
            break;
        }
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID) return;
            e.kind = Kind::MouseMove;
            e.position = FromWindow(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
            gamepad.FollowMouse(e.position);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) return;
            e.kind = event.type == SDL_FINGERDOWN ? Kind::TouchDown
                     : event.type == SDL_FINGERUP ? Kind::TouchUp
                                                  : Kind::TouchMove;
            e.touchId = static_cast<int64_t>(event.tfinger.fingerId);
            // Fingers may report a hair outside the window at its edges.
            e.position = {std::clamp(event.tfinger.x, 0.0f, 1.0f) * pixelSize.x,
                          std::clamp(event.tfinger.y, 0.0f, 1.0f) * pixelSize.y};
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (event.key.repeat != 0) return;
            e.kind = event.type == SDL_KEYDOWN ? Kind::KeyDown : Kind::KeyUp;
            e.key = KeyOf(event.key.keysym.sym);
            // Keys without a mapping are dropped here, so Key::None does not enter the queue.
            if (e.key == Key::None) return;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                e.kind = Kind::FocusLost;
            else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
                e.kind = Kind::FocusGained;
            else
                return;
            break;
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERDEVICEREMOVED:
            // The controller path fills gamepad, dpad or queue itself, so e is left unused.
            FeedController(event);
            return;
        default:
            return;
    }
    queue.push_back(e);
}

void SdlInput::PushKey(InputEvent::Kind kind, Key key) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    queue.push_back(e);
}

void SdlInput::FeedController(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        gamepad.Reset();
        // A direction held when the controller went away would otherwise still count in the next
        // d-pad sum.
        for (int& held : dpad) held = 0;
        return;
    }
    if (event.type == SDL_CONTROLLERAXISMOTION) {
        // The axis runs from -32768 to 32767, so full left comes out a hair below -1; SetStick
        // clamps it.
        const float value = static_cast<float>(event.caxis.value) / 32767.0f;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
            gamepad.SetStick(value, 0);
        else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
            return;  // the stick steers sideways only
        return;
    }
    const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
    switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_START:
            gamepad.SetPress(down);
            return;
        case SDL_CONTROLLER_BUTTON_B:
            // B skips the pointer and goes into the queue as a key, in its place among the other
            // events.
            PushKey(down ? Kind::KeyDown : Kind::KeyUp, Key::Back);
            return;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            dpad[0] = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            dpad[1] = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            dpad[2] = down;
            break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            dpad[3] = down;
            break;
        default:
            return;
    }
    // Opposite directions cancel out: left and right together give 0. Since y points down, up
    // alone gives -1 and down alone gives 1.
    gamepad.SetCursorDirection(dpad[3] - dpad[2], dpad[1] - dpad[0]);
}

void SdlInput::Poll(double realNow, std::vector<InputEvent>& out) {
    // The controller's drag moves with time: a long frame moves it further, as a finger would.
    const double seconds = lastPoll < 0 ? 0.0 : std::min(0.1, realNow - lastPoll);
    lastPoll = realNow;
    // Advance appends to queue, so the controller's mouse events come after those fed since the
    // last poll.
    gamepad.Advance(static_cast<float>(seconds), pixelSize, queue);
    out.insert(out.end(), queue.begin(), queue.end());
    queue.clear();
}
