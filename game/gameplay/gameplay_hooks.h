#pragma once
// What the character asks of objects outside gameplay, read through the interface seam: whether
// a dialog is open (the dialog manager) and a push of the camera's extra offset (the camera that
// follows the character).

#include "game/core/interface_seam.h"

namespace GameplayHooks {
/// Whether the installed dialog manager has a dialog open; false without one.
bool AreThereActiveDialogs();
}  // namespace GameplayHooks
