#pragma once
// The interface's overlays: the transition overlay that covers the screen while a level loads,
// the floating screen message, and the burst of coin icons that fly to a counter.

#include <string>
#include <vector>

#include "game/core/interface_seam.h"
#include "game/core/scene_singleton.h"
#include "platform/core/vec.h"
#include "platform/tween/tween.h"

class CanvasGroup;
class RectTransform;
class Text;

/// The full-screen overlay of a level load. It lives on an object that stays active; the
/// overlay itself (canvasGroup's object) is activated while shown. Installs itself as the
/// core's LoadTransition.
class ScreenLoadTransition : public SceneSingleton<ScreenLoadTransition>, public LoadTransition {
  public:
    static constexpr float FADE_IN_TIME = 0.3f;
    static constexpr float FADE_OUT_TIME = 0.15f;

    Ref<CanvasGroup> canvasGroup;

    /// Covers the screen at once.
    void ShowImmediately();
    /// Fades in over 0.3 s on top of its siblings; interactable once in.
    void Show() override;
    /// Fades out over 0.15 s from where it stands, then lets touches through and deactivates.
    void Hide() override;

    void OnCreate() override;
    void OnDestroy() override;
};

/// A message that pops in, floats up and fades (2.9 s). A new one replaces a running one.
class ScreenTextAnimation : public SceneSingleton<ScreenTextAnimation> {
  public:
    Ref<Text> messageText;

    /// Shows message at a point given in fractions of the screen (0.5, 0.5 the centre); nothing
    /// without an instance.
    static void Animate(const std::string& message, Vec2 percentScreenPosition);
    /// startPosition: canvas units from the bottom-left corner of the canvas.
    void Initialize(const std::string& message, Vec2 startPosition);
    void Deactivate();

    /// Registers, then deactivates its own object.
    void OnCreate() override;

  private:
    Sequence sequence;
};

/// Coin icons that burst out of this object and fly to a target, shrinking as they land.
class UICoinsAnimation : public Component {
  public:
    static constexpr float SPREAD_TIME = 0.2f;
    static constexpr float STAGGER_OUT = 0.014f;
    static constexpr float STAGGER_FLY = 0.024f;

    /// The coin icons (rect objects under this one); the next burst reuses them from where they
    /// stopped.
    std::vector<Ref<SceneObject>> coins;

    /// Flies min(coins, amount) coins to target's position as it is now, spread over radius
    /// canvas units first; nothing for an amount of 0 or less.
    void Animate(RectTransform& target, int amount, float radius);
    /// The last burst's sequence (for tests).
    const Sequence& LastSequence() const { return sequence; }

  private:
    Sequence sequence;
};
