#pragma once
// The menu pool's items: the floating text of a balloon pickup (CollectTextPool) and the gem
// icon that flies to the gem counter (GemCollectPool). Each moves under the HUD's main canvas
// (MenuPoolTargets of the interface seam) when it is handed out; its spawner then places it at a
// screen point by setting its world position (screen pixels from the bottom-left corner, as the
// camera projects them), and the item's animation starts from there on its first step.

#include <string>

#include "game/core/interface_seam.h"
#include "game/services/poolable_object.h"
#include "platform/core/vec.h"
#include "platform/tween/tween.h"

class Canvas;
class RectTransform;
class Text;

/// A menu-pool item on the HUD canvas that starts its animation from where its spawner placed
/// it.
class MenuPoolItem : public PoolableObject {
  protected:
    /// Moves the copy under the main canvas (when there is one) and notes its world position, so
    /// that a placement after the spawn is seen.
    void MoveUnderMainCanvas();
    /// On the first step of the animation: the world position the spawner gave becomes the
    /// rect's anchored position on the canvas (the rect is anchored at the canvas's bottom-left
    /// corner). Runs once per spawn.
    void TakePlacement();
    /// A point of the screen (pixels from the bottom-left corner) in the units of the canvas
    /// this item is under (the screen's pixels when under none).
    Vec2 ScreenToItemCanvas(Vec2 screen) const;

    RectTransform* _transform = nullptr;
    bool placementTaken = false;
};

class CollectTextPool : public MenuPoolItem {
  public:
    /// Authored: seconds of game time the text stays out; 0 returns it on its first frame.
    float LifeTime = 0;
    /// The rise, in canvas units, over RISE_DURATION.
    static constexpr float RISE = 250;
    static constexpr float RISE_DURATION = 0.65f;
    static constexpr float GROW_SCALE = 1.2f;
    static constexpr float GROW_DURATION = 0.4f;
    static constexpr float FADE_AT = 0.25f;
    static constexpr float FADE_DURATION = 0.4f;

    void OnSpawned() override;
    void OnFrame() override;

  private:
    Text* text = nullptr;
    Sequence s;
    float timer = 0;
    /// The text and colour it was made with: each spawn starts from them, so a spawner that
    /// writes its own text ("x3", "-4") leaves the next one its "+1".
    bool authoredRead = false;
    std::string authoredText;
    Rgba authoredColor{};
};

class GemCollectPool : public MenuPoolItem {
  public:
    static constexpr float FLIGHT_DURATION = 0.75f;
    static constexpr float FLIGHT_SCALE = 0.7f;

    void OnSpawned() override;

  private:
    Tween flight;
};
