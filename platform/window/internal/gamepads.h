#pragma once
// The game controllers plugged in while the window lives, through SDL's game controller layer:
// opened as they arrive (SDL reports those already there at start as arrivals too) and closed
// as they leave. Their motors play the haptics (Haptics::SetMotor), so a pad rumbles where a
// phone would vibrate. No SDL header leaks out of this file.

#include <vector>

union SDL_Event;
struct _SDL_GameController;

class Gamepads {
  public:
    /// Starts SDL's game controller layer (without one the window simply has no pads).
    Gamepads();
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    /// Opens and closes controllers as SDL reports them; other events are ignored.
    void HandleEvent(const SDL_Event& event);
    int Count() const { return static_cast<int>(pads.size()); }
    /// Runs every pad's motors: low and high frequency strengths 0..1, for seconds.
    void Rumble(float low, float high, float seconds);

  private:
    std::vector<_SDL_GameController*> pads;
    bool up = false;
};
