#pragma once
// Whether the game is paused because the player left it: the window lost the focus or was
// minimised. The pause begins when either happens and ends when the window has the focus again
// and is shown; each change is reported once, so the store is flushed once per absence.

#include <functional>

class FocusPause {
  public:
    /// onChange(true) when the pause begins, onChange(false) when it ends.
    explicit FocusPause(std::function<void(bool paused)> onChange) : onChange(std::move(onChange)) {}

    void SetFocused(bool value) { Update(value, minimized); }
    void SetMinimized(bool value) { Update(focused, value); }
    bool Paused() const { return !focused || minimized; }

  private:
    void Update(bool newFocused, bool newMinimized) {
        const bool was = Paused();
        focused = newFocused;
        minimized = newMinimized;
        if (Paused() != was && onChange) onChange(Paused());
    }

    std::function<void(bool)> onChange;
    bool focused = true;
    bool minimized = false;
};
