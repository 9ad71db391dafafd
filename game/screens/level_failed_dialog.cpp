#include "game/screens/level_failed_dialog.h"

#include "game/core/level_mgr.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"

void LevelFailedDialog::ContinueClicked() {
    // One reload per dialog: a second click while it leaves must not start a second load.
    if (continued) return;
    continued = true;
    Sequence s = CurrentTweens().CreateSequence();
    s.LinkTo(*this).At(0, [this] {
        if (LevelMgr* loader = LevelMgr::Instance.Get()) loader->LoadLevel();
        Hide(false);
    });
}
