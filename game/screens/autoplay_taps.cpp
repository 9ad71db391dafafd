/*
 * Finishes levels for the autoplay by pressing the result dialogs' own buttons. Result calls go to
 * UIMgr first and then to the runner; when the runner's flow asks to leave, only a flag is raised.
 * OnFrame then works through the open dialog one tap at a time, spaced by nextTap, until a final
 * button has been tapped or there is nothing it can handle.
 */
#include "game/screens/autoplay_taps.h"

#include <string_view>

#include "game/screens/hud.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/level_failed_dialog.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/ui/rect_transform.h"

namespace {

// Depth-first search that includes the root; the first match wins. It does not test whether the
// match is active, so Tap does.
SceneObject* FindNamed(SceneObject& root, std::string_view name) {
    if (root.Name() == name) return &root;
    for (Transform* child : root.GetTransform().Children())
        if (SceneObject* found = FindNamed(child->Object(), name)) return found;
    return nullptr;
}

bool Usable(const Ref<ButtonBase>& button) {
    const ButtonBase* b = button.Get();
    return b != nullptr && b->Object().ActiveInHierarchy() && b->IsButtonEnabled();
}

}  // namespace

AutoplayDialogTaps::AutoplayDialogTaps(InputScript& s, AutoplayRunner& r) : script(&s), runner(&r) {}

void AutoplayDialogTaps::OnCreate() {
    // UIMgr makes the dialogs; this stands in front of it so the runner hears of them too.
    interfaceDialogs = UIMgr::Instance.Get();
    InterfaceHook<LevelDialogs>::Install(*this, *this);
}

void AutoplayDialogTaps::OnDestroy() {
    InterfaceHook<LevelDialogs>::Uninstall(*this);
}

void AutoplayDialogTaps::ShowLevelCompleted(int64_t gems, bool second, int64_t amount) {
    if (UIMgr* ui = UIMgr::Instance.Get()) ui->ShowLevelCompleted(gems, second, amount);
    if (AutoplayRunner* r = runner.Get()) r->ShowLevelCompleted(gems, second, amount);
}

void AutoplayDialogTaps::ShowLevelFailed() {
    if (UIMgr* ui = UIMgr::Instance.Get()) ui->ShowLevelFailed();
    if (AutoplayRunner* r = runner.Get()) r->ShowLevelFailed();
}

bool AutoplayDialogTaps::Tap(BaseDialog& dialog, const char* name) {
    SceneObject* target = FindNamed(dialog.Object(), name);
    const auto* rect = target ? dynamic_cast<const RectTransform*>(&target->GetTransform()) : nullptr;
    if (rect == nullptr || !target->ActiveInHierarchy()) return false;
    const Vec2 c = rect->ScreenRect().Center();
    script->Press(c.x, c.y).WaitFrames(1).Release();
    nextTap = Time::GameTimePrecise() + TAP_SPACING;
    return true;
}

void AutoplayDialogTaps::OnFrame() {
    if (!leaving || Time::GameTimePrecise() < nextTap) return;
    DialogMgr* mgr = DialogMgr::Instance.Get();
    BaseDialog* dialog = mgr ? mgr->currentDialog() : nullptr;
    if (dialog == nullptr || !dialog->BackButtonHideAvailable()) {
        // Nothing up, or it is still coming in (or already going out).
        if (dialog == nullptr) leaving = false;
        return;
    }
    if (auto* failed = dynamic_cast<LevelFailedDialog*>(dialog)) {
        // A failed tap leaves the flag set, so the button is looked for again on the next frame.
        if (Tap(*failed, "ContinueButton")) leaving = false;
        return;
    }
    auto* done = dynamic_cast<LevelCompletedDialog_Full*>(dialog);
    if (done == nullptr) {
        leaving = false;  // a dialog this finger does not know
        return;
    }
    if (Usable(done->buttonPhase1)) {
        // The flag stays set, because claiming only leads on to phase 2, which has to be tapped
        // through as well.
        Tap(*done, "ClaimButton");
        return;
    }
    if (!done->wrapperPhase2 || !done->wrapperPhase2->ActiveInHierarchy()) return;
    // A negative value means phase 2 has not been seen yet. First seen at 10.0 s, its buttons are
    // left alone until 12.4 s.
    if (phase2Since < 0) phase2Since = Time::GameTimePrecise();
    if (Time::GameTimePrecise() - phase2Since < WATCH_PROGRESS) return;
    if (Usable(done->buttonCollectGift)) {
        if (Tap(*done, "CollectGiftButton")) {
            leaving = false;
            phase2Since = -1;
        }
        return;
    }
    // With a skin unlocked, continue is not the last step: the flag and the phase 2 clock stay, so
    // a later frame can tap the gift button without a second wait.
    if (Usable(done->buttonPhase2) && Tap(*done, "ContinueButton") && !done->SkinUnlocked) {
        leaving = false;
        phase2Since = -1;
    }
}

void InterfaceAutoplayFlow::LeaveLevel(bool) {
    if (AutoplayDialogTaps* t = taps.Get()) t->Leave();
}

void UseInterfaceForAutoplay(AutoplayRunner& runner, InputScript& script) {
    AutoplayDialogTaps& taps = runner.Object().AddComponent<AutoplayDialogTaps>(script, runner);
    // The runner takes ownership of the flow, which reaches the taps through a Ref.
    runner.UseFlow(std::make_unique<InterfaceAutoplayFlow>(taps));
}
