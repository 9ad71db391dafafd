/*
 * Makes dialogs, shows them one at a time and keeps the backdrop in step. A request either shows
 * the dialog through ShowDialog or appends it to dialogQueue; when the shown one reports that it
 * closed or was destroyed, ShowNextOrIdle takes the next. areThereActiveDialogs and current hold
 * that state between calls. A touch on the backdrop travels from its trigger through the manager
 * to the current dialog, which decides whether to close.
 */
#include "game/ui/dialog_mgr.h"

#include <string>

#include "game/ui/buttons.h"
#include "platform/device/debug_log.h"
#include "platform/scene/scene_object.h"
#include "platform/tween/current_tweens.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_tweens.h"

void DialogBackground::OnCreate() {
    if (!background) background = Object().Find<Image>();
    if (!buttonBaseEventTrigger) buttonBaseEventTrigger = Object().Find<ButtonBaseEventTrigger>();
    if (Image* image = background.Get()) {
        image->SetTouchTarget(false);
        image->SetColor(defaultColor);
    }
    if (ButtonBaseEventTrigger* trigger = buttonBaseEventTrigger.Get())
        trigger->Add(PointerKind::Up, [this] { OnBackgroundClicked(); });
}

void DialogBackground::FadeIn(float time) {
    Image* image = background.Get();
    if (image == nullptr) return;
    // Takes touches from the start of the fade, so nothing behind can be pressed while the colour
    // is still changing.
    image->SetTouchTarget(true);
    // A fade in the other direction may still be running and would pull the colour back.
    CurrentTweens().KillTweensOf(image);
    UiTweens::ColorTo(*image, targetColor, time);
}

void DialogBackground::FadeOut(float time) {
    Image* image = background.Get();
    if (image == nullptr) return;
    image->SetTouchTarget(false);
    CurrentTweens().KillTweensOf(image);
    UiTweens::ColorTo(*image, defaultColor, time);
}

void DialogBackground::OnBackgroundClicked() {
    if (DialogMgr* mgr = DialogMgr::Instance.Get()) mgr->OnDialogBackgroundClicked();
}

void DialogMgr::OnCreate() {
    SceneSingleton<DialogMgr>::OnCreate();
    // A duplicate manager stops here, so the hook stays with the registered one.
    if (!IsRegisteredInstance()) return;
    InterfaceHook<OpenDialogs>::Install(*this, *this);
}

void DialogMgr::OnDestroy() {
    InterfaceHook<OpenDialogs>::Uninstall(*this);
}

void DialogMgr::LogMissingTemplate(const char* type) {
    DebugLog::Warning(std::string("DialogMgr: no dialog template of class ") + type);
}

BaseDialog* DialogMgr::CreateFrom(const Template& t) {
    Canvas* canvas = currentCanvas.Get();
    if (canvas == nullptr) {
        DebugLog::Warning("DialogMgr: no dialog canvas, so no dialog " + t.Name() + " is made");
        return nullptr;
    }
    // Made under the canvas, so its creation set-up measures the canvas it will be shown on.
    SceneObject& obj = canvas->GetScene().Make(t, &canvas->Object().GetTransform());
    BaseDialog* dialog = obj.Find<BaseDialog>();
    if (dialog == nullptr) {
        GetScene().Destroy(obj);
        return nullptr;
    }
    obj.SetLive(false);
    Transform& tr = obj.GetTransform();
    tr.SetLocalScale({1, 1, 1});
    tr.SetLocalPosition({0, 0, 0});
    if (auto* r = dynamic_cast<RectTransform*>(&tr)) r->SetAnchoredPosition({0, 0});
    return dialog;
}

void DialogMgr::DialogShowRequested(BaseDialog& dialog) {
    // Dead entries go before the empty test, or they would make this dialog wait although nothing
    // is shown.
    std::erase_if(dialogQueue, [](const Ref<BaseDialog>& d) { return !d || d->Object().DestroyPending(); });
    if (!areThereActiveDialogs && dialogQueue.empty()) {
        ShowDialog(dialog);
    } else {
        dialogQueue.push_back(&dialog);
    }
}

void DialogMgr::ShowDialog(BaseDialog& dialog) {
    // Set first, so that a dialog requested from one of the hooks below is queued instead of shown
    // over this one.
    areThereActiveDialogs = true;
    if (DialogBackground* bg = dialogBackground.Get()) {
        if (dialog.ShowDialogBackground())
            bg->FadeIn(BACKGROUND_FADE_TIME);
        else
            bg->FadeOut(BACKGROUND_FADE_TIME);
    }
    current = &dialog;
    dialog.OnBeforeActivation();
    dialog.Object().SetLive(true);
    if (auto* r = dynamic_cast<RectTransform*>(&dialog.Object().GetTransform())) {
        r->SetSizeDelta({0, 0});
        r->SetAnchoredPosition({0, 0});
    }
    dialog.DialogMgrShow();
}

void DialogMgr::ShowNextOrIdle() {
    // A dialog destroyed while it waited (a scene load, say) is skipped, never shown.
    while (!dialogQueue.empty()) {
        Ref<BaseDialog> next = dialogQueue.front();
        // Removed before it is shown, so that a request or a close made during ShowDialog works on
        // the remaining queue.
        dialogQueue.pop_front();
        if (next && !next->Object().DestroyPending()) {
            ShowDialog(*next);
            return;
        }
    }
    areThereActiveDialogs = false;
    if (DialogBackground* bg = dialogBackground.Get()) bg->FadeOut(BACKGROUND_FADE_TIME);
}

void DialogMgr::OnDialogClosed(BaseDialog& dialog) {
    SceneObject& obj = dialog.Object();
    obj.SetLive(false);
    obj.GetTransform().Reparent(nullptr);
    obj.GetScene().Destroy(obj);
    // ClearQueue closes dialogs that were never shown, so the closing one need not be the current
    // one.
    if (current.Get() == &dialog) current.Reset();
    ShowNextOrIdle();
}

void DialogMgr::OnDialogDestroyed(BaseDialog& dialog) {
    if (current.Get() != &dialog) return;
    current.Reset();
    ShowNextOrIdle();
}

void DialogMgr::ClearQueue() {
    std::deque<Ref<BaseDialog>> waiting;
    // Hide(true) runs through OnDialogClosed to ShowNextOrIdle, which would show the next waiting
    // dialog; with the member queue emptied first it finds none.
    waiting.swap(dialogQueue);
    for (Ref<BaseDialog>& d : waiting)
        if (d && !d->Object().DestroyPending()) d->Hide(true);
    areThereActiveDialogs = false;
}

void DialogMgr::OnDialogBackgroundClicked() {
    if (BaseDialog* d = current.Get()) d->OnDialogBackgroundClicked();
}

void DialogMgr::HideDialogBackground() {
    // Only the backdrop changes: the current dialog and the queue stay as they are.
    if (DialogBackground* bg = dialogBackground.Get()) bg->FadeOut(0);
}
