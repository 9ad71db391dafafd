#pragma once
// What the character asks of objects outside gameplay: whether a dialog is open (the dialog
// manager) and a push of the camera's extra offset (the camera that follows the character).
// Each side installs itself through InterfaceHook as it is made; while none is installed the
// character skips the call (no dialog counts as open, the camera is not pushed).

#include "game/core/interface_hooks.h"
#include "platform/core/vec.h"

/// DialogMgr's side.
class OpenDialogs {
  public:
    virtual ~OpenDialogs() = default;
    /// DialogMgr.AreThereActiveDialogs: true while any dialog is shown or waiting.
    virtual bool AreThereActiveDialogs() const = 0;
};

/// CameraFollow's side.
class CameraPush {
  public:
    virtual ~CameraPush() = default;
    /// Adds delta to the camera's extraOffset.
    virtual void AddExtraOffset(Vec3 delta) = 0;
};

namespace GameplayHooks {
/// Whether the installed dialog manager has a dialog open; false without one.
bool AreThereActiveDialogs();
}  // namespace GameplayHooks
