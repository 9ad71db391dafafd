#pragma once
// What the course's pickups ask of the in-level interface: the key panel shown during a level
// (UIMgr.duringBattleKeyPanel). The panel installs itself through InterfaceHook as it is made;
// while none is installed the key pickup skips the panel and still counts the key.

#include "game/core/interface_hooks.h"

/// UIMgr.duringBattleKeyPanel's side.
class InLevelKeyPanel {
  public:
    virtual ~InLevelKeyPanel() = default;
    /// Pops in the key image at the panel's current count and plays the panel's sound.
    virtual void Animate() = 0;
    /// Shows this many keys.
    virtual void SetKeyCount(int count) = 0;
};
