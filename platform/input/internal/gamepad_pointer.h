#pragma once
// A game controller as the pointer the game steers with. The game reads a mouse on a desktop
// (a press, a drag, a release), so the controller becomes one:
// - the left stick steers: tilted past the dead zone it presses at the middle of the screen and
//   drags sideways at a speed that follows the tilt; back at rest it lets go. A drag that reaches
//   the screen's edge lets go there and presses again at the middle the next time round, so the
//   stick steers as far as the player holds it.
// - the press button (A, and Start) presses and releases at the cursor: the level's start area
//   and the buttons of the screens;
// - the d-pad moves the cursor while nothing is pressed; a real mouse moving puts it where the
//   mouse is.
// Positions are window pixels (origin top left, y down), as the other input events.

#include <vector>

#include "platform/input/input_event.h"

class GamepadPointer {
  public:
    /// How far the stick must tilt (0..1) before it steers.
    static constexpr float DEAD_ZONE = 0.25f;
    /// Screen widths a second the drag moves with the stick tilted all the way.
    static constexpr float STEER_SPEED = 0.8f;
    /// Screen heights a second the cursor moves while the d-pad is held.
    static constexpr float CURSOR_SPEED = 0.5f;

    /// The left stick, each axis -1..1 (y down); values outside are clamped, not-a-number is 0.
    void SetStick(float x, float y);
    /// The press button held or let go.
    void SetPress(bool held);
    /// The d-pad: which way it is held (each of x and y -1, 0 or 1).
    void SetCursorDirection(int x, int y);
    /// A real mouse moved to position: the cursor follows it while the controller presses nothing.
    void FollowMouse(Vec2 position);
    /// The controller went away: what it pressed is let go at the next Advance.
    void Reset();

    /// Moves on by seconds (negative reads as 0) in a screen of size pixels and appends the
    /// mouse events that makes, in order.
    void Advance(float seconds, Vec2 size, std::vector<InputEvent>& out);

    bool Pressing() const { return down; }
    Vec2 Cursor() const { return cursor; }

  private:
    bool StickLive() const;

    float stickX = 0, stickY = 0;
    int cursorX = 0, cursorY = 0;
    bool pressHeld = false;
    bool down = false;      // the mouse button the controller holds
    bool steering = false;  // the press is the stick's
    bool placed = false;    // the cursor has a place on the screen
    Vec2 cursor{};
    Vec2 position{};  // where the press is
};
