#pragma once
// The in-level interface outside the dialogs: UIMgr switches between the before-level view (the
// swinging hint arrow and the press area that starts the level) and the in-level view (the gems
// of the run and the keys held) on the level events, opens the dialogs the game manager asks
// for, and holds the canvas objects gameplay effects fly to. KeyPanel, ProgressionPanel with
// its entries and CurrencyMainPanel are self-contained widgets of it.

#include <string_view>
#include <vector>

#include "game/core/interface_seam.h"
#include "game/core/scene_singleton.h"
#include "game/services/menu_pool_items.h"
#include "platform/core/vec.h"

class Canvas;
class Image;
class ParticleEffect;
class Text;

/// Installs itself as the in-level key panel the course's key pickup animates.
class KeyPanel : public Component, public InLevelKeyPanel {
  public:
    /// Key images, shown from the left.
    std::vector<Ref<Image>> keys;
    Ref<ParticleEffect> ps;
    /// The number of keys the panel shows.
    int Count = 0;

    /// Shows min(max(count, 0), 3) keys.
    void SetKeyCount(int count) override;
    /// A burst of particles; the newest key (at Count - 1) pops in with a sound.
    void Animate() override;

    void OnCreate() override;
    /// Shows the stored keys whenever the panel comes into view.
    void OnEnable() override;
    void OnDestroy() override;

  private:
    void OnKeysChanged();
    void OnLevelLoaded();
};

enum class ProgressionPanelEntryState { ACTIVE = 0, INACTIVE = 1, CURRENT = 2 };

class ProgressionPanelEntry : public Component {
  public:
    Ref<Image> square;
    Ref<SceneObject> skull;
    Ref<SceneObject> key;
    /// Zero-based level this entry stands for.
    int Level = 0;
    Ref<Text> levelText;

    /// Colours the square: Const.Colors' progressionPanelActive, Inactive or Current.
    void SetState(ProgressionPanelEntryState state);
    ProgressionPanelEntryState State() const { return state; }

  private:
    ProgressionPanelEntryState state = ProgressionPanelEntryState::INACTIVE;
};

/// The strip of levels around the current one: the page of N consecutive levels that holds it.
class ProgressionPanel : public Component {
  public:
    std::vector<Ref<ProgressionPanelEntry>> entries;
    Ref<Text> levelNumber;

    /// Collects the entries among its children, in hierarchy order.
    void OnCreate() override;
    /// Shows the current level whenever the strip comes into view.
    void OnEnable() override { Refresh(); }
    void OnDestroy() override;
    /// What a level load does: the number, the page, each entry's state and markers.
    void Refresh();
};

/// The gem balance, a plain integer.
class CurrencyMainPanel : public Component {
  public:
    Ref<Text> text;
    void OnCreate() override;
    /// Shows the balance whenever the panel comes into view.
    void OnEnable() override { Refresh(); }
    void OnDestroy() override;

  private:
    void Refresh();
};

/// The balloons the character holds, large in the in-level view: the number follows the cluster's
/// count every frame and pops (grows and flashes green for more, red for fewer) when it changes.
class BalloonCountPanel : public Component {
  public:
    static constexpr float POP_SCALE = 1.3f;
    static constexpr float POP_TIME = 0.3f;

    Ref<Text> text;
    /// What pops; none: the panel's own object.
    Ref<SceneObject> popTarget;
    /// The count shown; -1 before the first.
    int Shown() const { return shown; }

    /// Shows the count as it is now, without a pop, whenever the panel comes into view.
    void OnEnable() override;
    void OnFrame() override;

  private:
    void Show(int count, bool pop);
    int shown = -1;
};

class UIMgr : public SceneSingleton<UIMgr>,
              public LevelDialogs,
              public InLevelGemCounter,
              public MenuPoolTargets {
  public:
    /// Parent of the pooled interface effects (floating texts, flying gems).
    Ref<Canvas> MainCanvas;
    /// The gem icon of the in-level counter; gem pickups fly to it.
    Ref<Image> GemCountImage;
    Ref<KeyPanel> duringBattleKeyPanel;
    Ref<SceneObject> beforeBattleUI;
    Ref<SceneObject> duringBattleUI;
    Ref<SceneObject> dragToMoveArrow;
    Ref<Text> currencyDuringGameText;

    /// The press area of the before-level view: begins the level.
    void OnDragToMoveClick();

    /// Opens LevelCompletedDialog_Full with the gems (GMgr's win routine).
    void ShowLevelCompleted(int64_t gems, bool secondCurrency, int64_t secondAmount,
                            StoredWinnings stored) override;
    /// Opens LevelFailedDialog (GMgr's fail routine).
    void ShowLevelFailed() override;
    /// The shop button: a ShopDialog through the dialog manager, initialised and shown.
    void ShopButtonClicked();
    void SetCurrencyDuringGame(std::string_view text) override;
    /// The menu pool's items go under MainCanvas; the gem icons fly to GemCountImage.
    Canvas* HudCanvas() const override;
    RectTransform* GemCounterRect() const override;

    /// Registers, subscribes to the level events and installs itself for the game core.
    void OnCreate() override;
    /// Starts the hint arrow's swing.
    void OnReady() override;
    /// Developer keys: C sets the keys to three and opens the chests dialog; T sets the game's
    /// time scale to 5.
    void OnFrame() override;
    void OnDestroy() override;

  private:
    void OnLevelLoaded();
    void OnLevelBegin();
    void OnLevelEnd();
};
