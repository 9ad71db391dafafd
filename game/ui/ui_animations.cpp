/*
 * Animates interface objects through small components that share no state with each other. The
 * tween loops are set up once in OnReady and take their starting scale or position from the
 * transform at that moment, so those must be set before it. Others recompute a rotation, colour or
 * scale every frame from current values. The entrance panel can be replayed at any time, so it
 * clears its old tweens first.
 */
#include "game/ui/ui_animations.h"

#include <algorithm>

#include "game/core/const.h"
#include "game/services/developer_tools.h"
#include "game/util/platform_utils.h"
#include "platform/device/random.h"
#include "platform/input/input.h"
#include "platform/scene/scene_object.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/snap_pager.h"
#include "platform/ui/ui_tweens.h"

void FloatingWarpAnimation::OnReady() {
    Transform& t = Object().GetTransform();
    // A target one above the start makes the tween's span exactly 1, so the curve's output is the
    // offset itself: start 1 and curve value 0.05 give 1.05. X and Y are separate tweens so that
    // their periods can differ.
    const Vec3 s0 = t.LocalScale();
    // The curves start and end at 0, so the loop has no seam: scale = start + curve(phase).
    TransformTweens::ScaleAxisTo(t, Axis::X, s0.x + 1, timeX)
        .Eased(Const::Curves().warpX)
        .Repeat(-1, Loop::Restart);
    TransformTweens::ScaleAxisTo(t, Axis::Y, s0.y + 1, timeY)
        .Eased(Const::Curves().warpY)
        .Repeat(-1, Loop::Restart);
}

void ScaleShakeAnimation::OnReady() {
    if (!targetTransform) targetTransform = &Object();
    Transform& t = targetTransform->GetTransform();
    const Vec3 s0 = t.LocalScale();
    // Drawn once per object, so several shakers started together do not move in step, while each
    // one keeps its own rhythm.
    const float grow = Random::Range(0.5f, 0.7f);
    const float shrink = Random::Range(0.3f, 0.5f);
    const float delay = Random::Range(1.0f, 2.0f);
    // The turns take 1 s in all and the pulse 0.8 to 1.2 s, so a cycle lasts 1.8 to 2.2 s without
    // the delay. It ends at angle 0 and scale s0, ready for the next round.
    sequence = CurrentTweens().CreateSequence();
    sequence.LinkTo(*this)
        .Then(TransformTweens::LocalRotateTo(t, Vec3{0, 0, -4}, 0.2f))
        .Then(TransformTweens::LocalRotateTo(t, Vec3{0, 0, 4}, 0.3f))
        .Then(TransformTweens::LocalRotateTo(t, Vec3{0, 0, -2}, 0.2f))
        .Then(TransformTweens::LocalRotateTo(t, Vec3{0, 0, 2}, 0.2f))
        .Then(TransformTweens::LocalRotateTo(t, Vec3{0, 0, 0}, 0.1f))
        .Then(TransformTweens::ScaleTo(t, s0 + Vec3{0.1f, 0.1f, 0.1f}, grow))
        .Then(TransformTweens::ScaleTo(t, s0, shrink))
        .Delayed(delay)
        .Repeat(-1);
}

void GlowRotator::OnFrame() {
    Transform& t = Object().GetTransform();
    // Multiplying on the right applies the step in the object's own frame. Scaling by the frame
    // time keeps the speed independent of frame rate: 90 degrees per second over 0.02 s turns 1.8
    // degrees.
    t.SetLocalRotation(t.LocalRotation() * Quat::Euler(speed * Time::DeltaTime()));
}

void MaskButtonGlow::OnReady() {
    auto* rect = dynamic_cast<RectTransform*>(&Object().GetTransform());
    if (rect == nullptr) return;
    leftX = rect->AnchoredPosition().x;
    // Mirroring works around anchored x = 0, so a start of -150 sweeps to 150 and a start of 0
    // would not move.
    rightX = -leftX;
    const float y = rect->AnchoredPosition().y;
    UiTweens::MoveAnchoredTo(*rect, {rightX, y}, 1.5f).Repeat(-1, Loop::Restart);
}

// Each part is optional. Counted from the call, the circle runs from 0 to 0.7 s, the backdrop from
// 0.2 to 0.9 s and the button from 0.8 to 1.0 s, so the button pops once the circle is done.
void VideoAnimationPanel::Animate() {
    SceneObject* c = circle.Get();
    SceneObject* b = button.Get();
    if (c != nullptr) {
        Transform& t = c->GetTransform();
        // Old tweens have to go before the reset, or they would write over the rotation and scale
        // set here.
        TransformTweens::Kill(t, false);
        t.SetLocalRotation(Quat::Euler(0, 0, 0));
        t.SetLocalScale({0, 0, 0});
        // 0 and -360 degrees are the same orientation, so the turn must be followed as angles to
        // be seen at all.
        TransformTweens::LocalRotateTo(t, Vec3{0, 0, -360}, 0.7f, TurnPath::AsAngles);
        TransformTweens::ScaleTo(t, 1.0f, 0.7f).Eased(Ease::OutElastic);
    }
    if (b != nullptr) {
        TransformTweens::Kill(b->GetTransform(), false);
        b->GetTransform().SetLocalScale({0, 0, 0});
        TransformTweens::ScaleTo(b->GetTransform(), 1.0f, 0.2f).Eased(Ease::OutBack).Delayed(0.8f);
    }
    if (Image* image = bg.Get()) {
        CurrentTweens().KillTweensOf(image);
        UiTweens::FadeTo(*image, 0.8f, 0.7f).Delayed(0.2f);
    }
}

void VideoAnimationPanel::OnEnable() {
    if (playWhenShown) Animate();
}

void VideoAnimationPanel::OnFrame() {
    if (DeveloperTools::DebugMode && Input::Current().KeyWentDown(Key::W)) Animate();
}

// Runs once, so a later change of the view's ratio is not picked up. The factor replaces the
// object's scale rather than multiplying it.
void AspectRatioScaler::OnReady() {
    float f = RATIO_19x5_9;
    switch (PlatformUtils::GetAspectRatio()) {
        case AspectRatio::RATIO_9_16:
            f = RATIO_9_16;
            break;
        case AspectRatio::RATIO_3_5:
            f = RATIO_3_5;
            break;
        case AspectRatio::RATIO_3_4:
            f = RATIO_3_4;
            break;
        case AspectRatio::RATIO_2_3:
            f = RATIO_2_3;
            break;
        case AspectRatio::RATIO_5_8:
            f = RATIO_5_8;
            break;
        case AspectRatio::RATIO_2_2:
            f = RATIO_2_2;
            break;
        case AspectRatio::RATIO_IPADPRO11:
            f = RATIO_IPADPRO11;
            break;
        default:
            f = RATIO_19x5_9;
            break;  // 19.5:9, 20:9 and anything newer
    }
    Object().GetTransform().SetLocalScale({f, f, f});
}

void FollowAlpha::OnLateFrame() {
    const Graphic* lead = leader.Get();
    auto* self = Object().Find<Graphic>();
    // leaderFullAlpha is the divisor below, so zero or less leaves the graphic unchanged.
    if (lead == nullptr || self == nullptr || leaderFullAlpha <= 0) return;
    Rgba c = self->Color();
    // With fullAlpha 0.6 and leaderFullAlpha 0.8, a leader at 0.4 gives 0.6 * 0.5 = 0.3. Only
    // alpha is replaced; the follower keeps its own colour.
    c.a = fullAlpha * std::clamp(lead->Color().a / leaderFullAlpha, 0.0f, 1.0f);
    self->SetColor(c);
}

void PageDots::OnLateFrame() {
    const SnapPager* p = pager.Get();
    if (p == nullptr) return;
    const int current = p->CurrentPage();
    for (size_t i = 0; i < dots.size(); ++i) {
        Image* dot = dots[i].Get();
        // An empty slot is skipped but still takes up its index, so later dots stay matched to
        // their pages.
        if (dot == nullptr) continue;
        const bool on = static_cast<int>(i) == current;
        dot->SetColor(on ? lit : dim);
        const float scale = on ? litScale : 1.0f;
        dot->GetTransform().SetLocalScale({scale, scale, 1});
    }
}
