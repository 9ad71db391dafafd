#pragma once
// The dialog after a lost level: its one button replays the level (a lost level has not
// advanced the level counter, so the loader loads the same one).

#include "game/ui/base_dialog.h"

class LevelFailedDialog : public BaseDialog {
  public:
    void Initialize() {}
    /// Starts loading the level again and hides the dialog.
    void ContinueClicked();

  private:
    bool continued = false;
};
