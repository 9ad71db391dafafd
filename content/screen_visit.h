#pragma once
// A developer path to pictures of the screens the autoplay never opens: once the main scene's
// first level stands before its first touch (the load cover gone, the start hint up, no dialog),
// one screen opens as its button opens it and is played through at fixed moments of game time by
// the calls its own buttons make, so a run with fixed 1/60 s frames shows the same moments every
// time.
//
//   shop      a roll on the first page, paid from the save's gems (topped up to the page's price
//             when the save holds fewer); the unlocked helmet shows at the roll's end
//   settings  sound off, then vibration off, then both on again
//   chests    three keys; the chests of 250 and of 500 gems open first, then one more, so both
//             of the larger flights show
//
// It changes the save (gems, keys, a helmet, the settings), so only a run on a save of its own
// asks for it (the executable's --open-screen needs --data-dir and a save without progress).

#include <optional>
#include <string>
#include <string_view>

#include "platform/core/lifetime.h"
#include "platform/scene/component.h"

class BaseDialog;

enum class VisitedScreen { Shop, Settings, Chests };

/// The screen of a name ("shop", "settings", "chests"), or nothing.
std::optional<VisitedScreen> VisitedScreenNamed(std::string_view name);
/// The names, comma-separated, for a flag's help.
std::string VisitedScreenNames();

class ScreenVisit : public Component {
  public:
    /// Seconds of game time between the level standing and the screen opening, and between the
    /// screen standing and each step on it.
    static constexpr double SETTLE = 1.0;
    static constexpr double STEP = 2.0;

    explicit ScreenVisit(VisitedScreen screen) : screen(screen) {}

    /// The screen opened and every step on it made.
    bool Done() const { return step >= Steps(); }

    void OnFrame() override;

  private:
    int Steps() const;
    void Open();
    void Act(BaseDialog& dialog, int index);

    VisitedScreen screen;
    Ref<BaseDialog> dialog;
    double readySince = -1;  // game time the level first stood, or the dialog first stood in
    int step = -1;           // -1: not opened yet
};
