#pragma once
// Input from SDL's event queue. The app hands each event it polls to Feed; the next frame's
// BeginFrame takes them. Only the events that concern input are kept, the rest are ignored.
//
// SDL coordinates become window pixels: mouse positions come in window units and are scaled by
// the pixel size over the window size (the two differ on high-density screens); finger
// positions come normalised to 0..1 and are scaled by the pixel size. Mouse events SDL makes up
// from touches, and touches it makes up from the mouse, are dropped, so a device steers with
// one of the two only. Escape and a phone's back button are Key::Back; held-key repeats are
// not new presses.
//
// A game controller (SDL's game controller events) is a pointer as GamepadPointer makes it: the
// left stick steers, A and Start press, the d-pad moves the cursor; B is Key::Back.

#include <vector>

#include "platform/input/internal/gamepad_pointer.h"
#include "platform/input/input_event.h"

union SDL_Event;

class SdlInput : public InputSource {
  public:
    /// The window's size in window units and in pixels (both 1x1 until set). The app sets it at
    /// start and after every resize; sizes below 1 count as 1.
    void SetWindowSize(Vec2 windowSize, Vec2 pixelSize);
    Vec2 PixelSize() const { return pixelSize; }

    /// Notes one SDL event (any kind).
    void Feed(const SDL_Event& event);

    void Poll(double realNow, std::vector<InputEvent>& out) override;

    const GamepadPointer& Gamepad() const { return gamepad; }

  private:
    Vec2 FromWindow(float x, float y) const;
    void FeedController(const SDL_Event& event);
    void PushKey(InputEvent::Kind kind, Key key);

    std::vector<InputEvent> queue;
    GamepadPointer gamepad;
    int dpad[4] = {};  // up, down, left, right held
    double lastPoll = -1;
    Vec2 windowSize{1, 1};
    Vec2 pixelSize{1, 1};
};
