#pragma once
// Decorative loops of the interface, each starting by itself before its first frame: a warping
// scale wobble, a shake with a pulse, a steady rotation, a shine sweeping across its parent,
// a panel's entrance, and a scale chosen by the screen's aspect ratio; and a graphic that fades
// in and out with another.

#include <vector>

#include "platform/core/vec.h"
#include "platform/scene/component.h"
#include "platform/tween/tween.h"

class Graphic;
class Image;
class SnapPager;
class Transform;

/// Scale wobble: x0 + Const.Curves.warpX(phase) and y0 + warpY(phase), looping.
class FloatingWarpAnimation : public Component {
  public:
    float timeX = 1;
    float timeY = 1;
    void OnReady() override;
};

/// Rotates -4, 4, -2, 2, 0 degrees about z, then pulses the scale by 0.1 and back, forever,
/// after a first delay of 1 to 2 s.
class ScaleShakeAnimation : public Component {
  public:
    /// None: its own object.
    Ref<SceneObject> targetTransform;
    void OnReady() override;

  private:
    Sequence sequence;
};

/// Turns about its own axes by speed degrees per second of game time.
class GlowRotator : public Component {
  public:
    Vec3 speed{};
    void OnFrame() override;
};

/// A row of dots under a pager, one per page: the page it settles on is lit and larger.
class PageDots : public Component {
  public:
    Ref<SnapPager> pager;
    std::vector<Ref<Image>> dots;
    Rgba lit{1, 1, 1, 1};
    Rgba dim{1, 1, 1, 0.3f};
    float litScale = 1.35f;
    void OnLateFrame() override;
};

/// A shine that sweeps from its anchored x to the mirrored value over 1.5 s, restarting.
class MaskButtonGlow : public Component {
  public:
    void OnReady() override;
    float LeftX() const { return leftX; }
    float RightX() const { return rightX; }

  private:
    float leftX = 0;
    float rightX = 0;
};

/// A panel's entrance: a circle that turns in, a button that pops, a backdrop that fades. The W
/// key plays it, in developer mode only; a panel authored with playWhenShown also plays it each
/// time it comes into view.
class VideoAnimationPanel : public Component {
  public:
    Ref<SceneObject> circle;
    Ref<SceneObject> button;
    Ref<Image> bg;
    bool playWhenShown = false;
    /// Restarts the entrance from its beginning (a running one is stopped where it stands).
    void Animate();
    void OnEnable() override;
    void OnFrame() override;
};

/// Scales its object by the factor authored for the screen's aspect ratio.
class AspectRatioScaler : public Component {
  public:
    float RATIO_9_16 = 1, RATIO_5_8 = 1, RATIO_3_5 = 1, RATIO_3_4 = 1, RATIO_2_3 = 1, RATIO_2_2 = 1,
          RATIO_19x5_9 = 1, RATIO_IPADPRO11 = 1;
    void OnReady() override;
};

/// Keeps its object's graphic as opaque as a leading graphic, in proportion: the follower's
/// alpha is fullAlpha x (the leader's alpha / leaderFullAlpha), at most fullAlpha. A button's
/// body follows its label this way, so the two appear together. None for a leader: no change.
class FollowAlpha : public Component {
  public:
    Ref<Graphic> leader;
    /// The leader's alpha at which the follower is fully shown (above 0).
    float leaderFullAlpha = 1;
    /// The follower's alpha when fully shown.
    float fullAlpha = 1;
    void OnLateFrame() override;
};
