#pragma once
// Whether the game is paused: the player left it (the window lost the focus or was minimised)
// or asked for a pause (the pause key). The pause begins when any of these happens and ends when
// the window has the focus again, is shown and the player's own pause is over; each change is
// reported once, so the store is flushed once per absence.

#include <functional>

class FocusPause {
  public:
    /// onChange(true) when the pause begins, onChange(false) when it ends.
    explicit FocusPause(std::function<void(bool paused)> onChange) : onChange(std::move(onChange)) {}

    void SetFocused(bool value) { Update(value, minimized, held); }
    void SetMinimized(bool value) { Update(focused, value, held); }
    /// The player's own pause, which only the player ends.
    void SetHeld(bool value) { Update(focused, minimized, value); }
    bool Held() const { return held; }
    bool Paused() const { return !focused || minimized || held; }

  private:
    void Update(bool newFocused, bool newMinimized, bool newHeld) {
        const bool was = Paused();
        focused = newFocused;
        minimized = newMinimized;
        held = newHeld;
        if (Paused() != was && onChange) onChange(Paused());
    }

    std::function<void(bool)> onChange;
    bool focused = true;
    bool minimized = false;
    bool held = false;
};
