/*
 * Turns a gamepad's stick, press button and cursor direction into left-mouse events. The setters
 * only store state; Advance compares it with whether the button is down and then presses,
 * releases, drags or moves the free cursor, at most one of these per call. The cursor's resting
 * place and the position of a running press are kept apart.
 */
#include "platform/input/internal/gamepad_pointer.h"

#include <algorithm>
#include <cmath>

namespace {

using Kind = InputEvent::Kind;

// std::clamp would pass NaN through, as its comparisons are all false.
float Axis(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

void Emit(std::vector<InputEvent>& out, Kind kind, Vec2 at) {
    InputEvent e;
    e.kind = kind;
    e.position = at;
    e.button = MouseButton::Left;
    out.push_back(e);
}

}  // namespace

void GamepadPointer::SetStick(float x, float y) {
    stickX = Axis(x);
    stickY = Axis(y);
}

void GamepadPointer::SetPress(bool held) {
    pressHeld = held;
}

void GamepadPointer::SetCursorDirection(int x, int y) {
    cursorX = std::clamp(x, -1, 1);
    cursorY = std::clamp(y, -1, 1);
}

void GamepadPointer::FollowMouse(Vec2 at) {
    if (down) return;
    cursor = at;
    placed = true;
}

// A running press is left down, so the next Advance sees nothing wanted and sends its MouseUp.
void GamepadPointer::Reset() {
    stickX = stickY = 0;
    cursorX = cursorY = 0;
    pressHeld = false;
}

bool GamepadPointer::StickLive() const {
    return std::sqrt(stickX * stickX + stickY * stickY) > DEAD_ZONE;
}

void GamepadPointer::Advance(float seconds, Vec2 size, std::vector<InputEvent>& out) {
    const float dt = std::isnan(seconds) || seconds < 0 ? 0.0f : seconds;
    // The floor of 0 keeps the clamp bounds in order when the window has no size.
    const Vec2 last{std::max(0.0f, size.x - 1), std::max(0.0f, size.y - 1)};
    if (!placed) {
        cursor = {size.x / 2, size.y / 2};
        placed = true;
    }
    const bool stick = StickLive();
    const bool wanted = pressHeld || stick;
    if (!down && wanted) {
        // The stick's drag starts at the middle, so it has room to go either way.
        steering = stick;
        position = stick ? Vec2{size.x / 2, cursor.y} : cursor;
        Emit(out, Kind::MouseMove, position);
        Emit(out, Kind::MouseDown, position);
        down = true;
        return;
    }
    if (down && !wanted) {
        Emit(out, Kind::MouseUp, position);
        down = false;
        // A drag the stick began ran away from the resting cursor, so the pointer returns there.
        if (steering) Emit(out, Kind::MouseMove, cursor);
        steering = false;
        return;
    }
    if (down && stick) {
        // Past the dead zone the speed grows from 0, so a slight tilt steers gently.
        const float tilt =
            std::abs(stickX) <= DEAD_ZONE ? 0.0f : (std::abs(stickX) - DEAD_ZONE) / (1 - DEAD_ZONE);
        // A stickX halfway between DEAD_ZONE and 1 gives tilt 0.5, so half of STEER_SPEED, in
        // window widths per second.
        const float x = position.x + std::copysign(tilt, stickX) * STEER_SPEED * size.x * dt;
        position.x = std::clamp(x, 0.0f, last.x);
        Emit(out, Kind::MouseMove, position);
        if (x < 0 || x > last.x) {
            // At the edge: let go, and press again at the middle next time.
            Emit(out, Kind::MouseUp, position);
            down = false;
            steering = false;
        }
        return;
    }
    if (!down && (cursorX != 0 || cursorY != 0)) {
        const float step = CURSOR_SPEED * size.y * dt;
        cursor = {std::clamp(cursor.x + cursorX * step, 0.0f, last.x),
                  std::clamp(cursor.y + cursorY * step, 0.0f, last.y)};
        Emit(out, Kind::MouseMove, cursor);
    }
}
