#include "game/gameplay/gameplay_hooks.h"

#include "platform/core/run_state.h"

namespace {
// The interface objects of the last run are gone with it.
const bool hooksReset = RunState::AtReset([] {
    InterfaceHook<OpenDialogs>::Clear();
    InterfaceHook<CameraPush>::Clear();
});
}  // namespace

bool GameplayHooks::AreThereActiveDialogs() {
    (void)hooksReset;
    const OpenDialogs* dialogs = InterfaceHook<OpenDialogs>::Get();
    return dialogs != nullptr && dialogs->AreThereActiveDialogs();
}
