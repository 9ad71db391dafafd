#pragma once
// The dialog manager of the main scene: creates dialogs from their templates (the entries of
// Const.Dialogs), shows them one at a time in the order they were requested, and keeps the
// dimmed backdrop behind the one shown. Screens open a dialog in three steps:
//
//   auto* d = DialogMgr::Instance->Create<LevelFailedDialog>();  // none without a template
//   d->Initialize();
//   d->RequestShow();

#include <deque>

#include "game/core/const.h"
#include "game/core/scene_singleton.h"
#include "game/gameplay/gameplay_hooks.h"
#include "game/ui/base_dialog.h"
#include "platform/core/vec.h"
#include "platform/scene/template.h"

class ButtonBaseEventTrigger;
class Canvas;
class Image;

/// The dimmed full-screen backdrop behind the shown dialog. While faded out it lets touches
/// through; faded in it takes them, so they reach neither the game nor the interface behind.
class DialogBackground : public Component {
  public:
    Ref<Image> background;
    Ref<ButtonBaseEventTrigger> buttonBaseEventTrigger;
    Rgba targetColor{0, 0, 0, 0.6f};

    void FadeIn(float time);
    void FadeOut(float time);
    void FadeInImmediately() { FadeIn(0); }
    void FadeOutImmediately() { FadeOut(0); }
    void OnBackgroundClicked();

    /// The image stops taking touches; the trigger's click is bound to OnBackgroundClicked.
    void OnCreate() override;

  private:
    Rgba defaultColor{0, 0, 0, 0};
};

class DialogMgr : public SceneSingleton<DialogMgr>, public OpenDialogs {
  public:
    static constexpr float BACKGROUND_FADE_TIME = 0.35f;

    /// The dialog canvas: parent of every dialog; dialog positions are in its units.
    Ref<Canvas> currentCanvas;
    Ref<DialogBackground> dialogBackground;
    /// The dialog shown last; none once it has closed or was destroyed.
    BaseDialog* currentDialog() const { return current.Get(); }

    /// True from the moment a dialog is shown until the last one has closed (or the queue was
    /// cleared).
    bool AreThereActiveDialogs() const override { return areThereActiveDialogs; }
    /// Dialogs waiting to be shown (a destroyed one counts until its turn comes and is skipped).
    size_t QueuedCount() const { return dialogQueue.size(); }

    /// The first template in Const.Dialogs whose root holds a T (or a subclass); none if none.
    template <class T>
    static const Template* GetTemplate() {
        for (const auto& t : Const::Dialogs().dialogs)
            if (t && t->Prototype().Find<T>() != nullptr) return t.get();
        return nullptr;
    }
    /// A new dialog from GetTemplate<T>(), inactive under the dialog canvas, scale 1, at the
    /// centre; none (and nothing created) without a template or a canvas.
    template <class T>
    T* Create() {
        const Template* t = GetTemplate<T>();
        if (t == nullptr) {
            LogMissingTemplate(typeid(T).name());
            return nullptr;
        }
        BaseDialog* d = CreateFrom(*t);
        return d == nullptr ? nullptr : dynamic_cast<T*>(d);
    }

    /// Shows the dialog now when nothing is shown or waiting, else queues it.
    void DialogShowRequested(BaseDialog& dialog);
    void OnDialogOpened(BaseDialog&) {}
    /// The dialog's out animation has ended: it is destroyed and the next waiting one shown.
    void OnDialogClosed(BaseDialog& dialog);
    /// The shown dialog was destroyed without closing (a scene load): the next one is shown.
    void OnDialogDestroyed(BaseDialog& dialog);
    /// Dismisses every waiting dialog at once; the shown one is left alone.
    void ClearQueue();
    void OnDialogBackgroundClicked();
    void HideDialogBackground();

    void OnCreate() override;
    void OnDestroy() override;

  private:
    BaseDialog* CreateFrom(const Template& t);
    static void LogMissingTemplate(const char* type);
    void ShowDialog(BaseDialog& dialog);
    /// Shows the first waiting dialog that still exists, or goes idle.
    void ShowNextOrIdle();

    bool areThereActiveDialogs = false;
    std::deque<Ref<BaseDialog>> dialogQueue;
    Ref<BaseDialog> current;
};
