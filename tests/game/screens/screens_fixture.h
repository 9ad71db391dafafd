#pragma once
// A headless engine with the interface, the dialog canvas and manager, the ad facade, the
// settings switches, the floating message and the shop's preview platform, the real dialog
// templates of the content, and taps on real buttons by their place on the screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/const_asset.h"
#include "content/shop_dialogs.h"
#include "game/core/const.h"
#include "game/data/storage.h"
#include "game/screens/shop_dialog.h"
#include "game/services/ad_manager.h"
#include "game/services/game_settings.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "game/ui/overlays.h"
#include "platform/core/asset.h"
#include "platform/device/debug_log.h"
#include "platform/device/random.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

/// One run of the game's interface. Make the store first (it outlives the engine).
class ScreensRun {
  public:
    ScreensRun() {
        DebugLog::SetEchoToStderr(false);
        Screen::SetSize(1080, 1920);
        script = &input.UseSource<InputScript>();
        ui = InstallUi(engine);
        asset = MakeConstAsset();
        LoadedAssets::Add(asset);
        Scene& s = engine.Scenes().Active();
        settings = &s.CreateObject("GameSettings").Attach<GameSettings>();
        ads = &s.CreateObject("AdManager").Attach<AdManager>();
        SceneObject& canvasObject = s.CreateObject("DialogCanvas");
        canvasObject.UseTransform<RectTransform>();
        canvas = &canvasObject.Attach<Canvas>();
        SceneObject& bg = s.CreateObject("DialogBackground", &canvasObject.GetTransform());
        RectTransform& bgRect = bg.UseTransform<RectTransform>();
        bgRect.SetAnchors({0, 0}, {1, 1});
        bgRect.SetSizeDelta({0, 0});
        bg.Attach<Image>();
        bg.Attach<ButtonBaseEventTrigger>();
        DialogBackground& background = bg.Attach<DialogBackground>();
        mgr = &s.CreateObject("DialogMgr").Attach<DialogMgr>();
        mgr->currentCanvas = canvas;
        mgr->dialogBackground = &background;
        SceneObject& message = s.CreateObject("ScreenText", &canvasObject.GetTransform());
        message.UseTransform<RectTransform>().SetSizeDelta({900, 120});
        messageText = &message.Attach<Text>();
        message.Attach<ScreenTextAnimation>().messageText = messageText;
        preview = BuildShopPreviewPlatform(s).Find<PlayerShopPreviewPlatform>();
        engine.RunFrames(1);
    }
    ~ScreensRun() { Screen::ResetForTest(); }

    /// Runs seconds of game time.
    void RunSeconds(double seconds) {
        const double until = Time::GameTimePrecise() + seconds;
        engine.RunUntil([&] { return Time::GameTimePrecise() >= until - 1e-9; }, 100000);
    }
    /// A press and release at the middle of obj's rect on the screen, then a few frames; at
    /// least the click spacing after the last tap.
    void Tap(const SceneObject& obj) {
        RunSeconds(0.25);
        const auto* rect = dynamic_cast<const RectTransform*>(&obj.GetTransform());
        ASSERT_NE(rect, nullptr) << obj.Name();
        const Vec2 at = rect->ScreenRect().Center();
        script->Press(at.x, at.y).WaitFrames(1).Release();
        engine.RunFrames(3);
    }
    /// The first object named name under root (root included), or null.
    static SceneObject* Find(SceneObject& root, const std::string& name) {
        if (root.Name() == name) return &root;
        for (Transform* child : root.GetTransform().Children())
            if (SceneObject* found = Find(child->Object(), name)) return found;
        return nullptr;
    }
    /// Creates a dialog of class T through the manager, initialises it and shows it fully.
    template <class T>
    T& Open() {
        T* d = mgr->Create<T>();
        EXPECT_NE(d, nullptr);
        d->Initialize();
        d->RequestShow();
        RunSeconds(0.6);
        return *d;
    }

    Engine engine;
    Input input{engine};
    InputScript* script = nullptr;
    std::unique_ptr<UiSystem> ui;
    std::shared_ptr<Const> asset;
    GameSettings* settings = nullptr;
    AdManager* ads = nullptr;
    Canvas* canvas = nullptr;
    DialogMgr* mgr = nullptr;
    Text* messageText = nullptr;
    PlayerShopPreviewPlatform* preview = nullptr;
};

/// Which helmet model the preview character wears (-1: none shown).
inline int PreviewHelmet(const PlayerShopPreviewPlatform& preview) {
    const SkinPreview_ActiveInactive* helmets = preview.skinPreviewActiveInactive.Get();
    if (helmets == nullptr) return -1;
    const Transform& t = helmets->GetTransform();
    for (int i = 0; i < t.ChildCount(); ++i)
        if (t.GetChild(i)->Object().LiveSelf()) return i;
    return -1;
}
