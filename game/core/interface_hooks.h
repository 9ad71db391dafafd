#pragma once
// What the game core asks of the interface: the dialogs after a level, the transition overlay of
// a level load and the in-level gem counter. The interface installs its objects here as they are
// made; until one is installed (or once its object is destroyed) the call is skipped, as the game
// skips every missing object.

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/core/lifetime.h"
#include "platform/core/run_state.h"

/// What a won level had put in the store by the time its results dialog opens: the gems it
/// earned (once over; a claim adds only what its multiplier adds) and its key. Empty for a
/// dialog opened with nothing stored (the developer key).
struct StoredWinnings {
    int64_t gems = 0;
    bool key = false;
};

/// The dialog manager's side: LevelCompletedDialog_Full and LevelFailedDialog.
class LevelDialogs {
  public:
    virtual ~LevelDialogs() = default;
    /// Creates a LevelCompletedDialog_Full, calls its Initialize(gems, secondCurrency,
    /// secondAmount), tells it what the win stored already and requests it to be shown.
    virtual void ShowLevelCompleted(int64_t gems, bool secondCurrency, int64_t secondAmount,
                                    StoredWinnings stored) = 0;
    /// Creates a LevelFailedDialog and requests it to be shown.
    virtual void ShowLevelFailed() = 0;
};

/// ScreenLoadTransition: the overlay that covers the screen while a level loads.
class LoadTransition {
  public:
    virtual ~LoadTransition() = default;
    /// Fades the overlay in (over 0.3 s).
    virtual void Show() = 0;
    /// Fades the overlay out (over 0.15 s).
    virtual void Hide() = 0;
};

/// UIMgr's currencyDuringGameText.
class InLevelGemCounter {
  public:
    virtual ~InLevelGemCounter() = default;
    virtual void SetCurrencyDuringGame(std::string_view text) = 0;
};

/// The one installed implementation of an interface I, tied to the lifetime of the object that
/// installed it. Forgotten when an engine starts or ends.
template <class I>
class InterfaceHook {
  public:
    InterfaceHook() = delete;

    /// Installs impl until owner is destroyed (or another is installed).
    static void Install(I& impl, const Lifetime& owner) {
        (void)reset;  // named here so that every hook that is used registers its reset
        current = &impl;
        life = owner.LifeToken();
    }
    /// Uninstalls impl if it is the installed one.
    static void Uninstall(const I& impl) {
        if (current == &impl) Clear();
    }
    /// The installed implementation, or nullptr when none is installed or its owner is gone.
    static I* Get() { return life && life->alive ? current : nullptr; }
    static void Clear() {
        current = nullptr;
        life.reset();
    }

  private:
    static inline I* current = nullptr;
    static inline std::shared_ptr<const LifeState> life;
    static inline const bool reset = RunState::AtReset([] { Clear(); });
};
