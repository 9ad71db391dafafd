/*
 * Scales the visibility of course objects by the main camera's position, and plays or switches
 * other effects on events and keys. Meshes and texts share one measure, depth along the camera's
 * view, which becomes a share from 0 to 1. That share multiplies a stored value instead of the
 * alpha last drawn, so a fade can run back without loss. Texts add a timed fade-in and a width
 * test, while the fail panel fades through a tween on its canvas group.
 */
#include "game/gameplay/level_effects.h"

#include <algorithm>
#include <cmath>

#include "game/core/g_mgr.h"
#include "game/gameplay/ground_checker.h"
#include "game/services/developer_tools.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

void SpeedLinesShower::OnCreate() {
    lines = Find<ParticleEffect>();
    Follow(GroundChecker::OnGrounded, GroundChecker::OnLeavingGround);
}

void SpeedLinesShower::EnableLines() {
    if (ParticleEffect* effect = lines.Get()) effect->Play();
}

void SpeedLinesShower::DisableLines() {
    if (ParticleEffect* effect = lines.Get()) effect->Stop();
}

float NearCameraShare(Vec3 position, float near, float far) {
    const Camera* camera = Camera::Main();
    if (camera == nullptr) return 1;
    const Transform& eye = camera->GetTransform();
    // Only the offset along the view counts, so a thing off to the side is as near as one straight
    // ahead at the same depth. Behind the camera the depth is negative.
    const float depth = Vec3::Dot(position - eye.Position(), eye.Rotation() * Vec3::Forward());
    // Equal or swapped bounds cannot be divided by, so they become a hard edge at near. Otherwise
    // the share is linear: near 3, far 9 and depth 6 give 3 / 6 = 0.5.
    if (far <= near) return depth > near ? 1.0f : 0.0f;
    return std::clamp((depth - near) / (far - near), 0.0f, 1.0f);
}

void NearCameraFade::OnFrame() {
    // The alphas are read once, before the first write here. Read afresh each frame they would
    // shrink by the share again and again: at share 0.5, 1 would go to 0.5, then 0.25.
    if (!read) {
        read = true;
        for (MeshRenderer* r : Object().FindAllBelow<MeshRenderer>(true))
            parts.push_back({r, r->Color().a});
    }
    const float share = NearCameraShare(GetTransform().Position(), FadeTo, FadeFrom);
    for (const Part& part : parts) {
        MeshRenderer* r = part.renderer.Get();
        if (r == nullptr) continue;
        Rgba c = r->Color();
        c.a = part.alpha * share;
        if (c.a != r->Color().a) r->SetColor(MeshRenderer::BASE_COLOR, c);
    }
}

void TextShower::OnCreate() {
    shown = 0;
    Apply();
}

float TextShower::ScreenShare(const Text& text) const {
    const Camera* camera = Camera::Main();
    if (camera == nullptr) return 1;
    const Transform& eye = camera->GetTransform();
    const Vec3 offset = GetTransform().Position() - eye.Position();
    const float depth = Vec3::Dot(offset, eye.Rotation() * Vec3::Forward());
    const float across = std::abs(Vec3::Dot(offset, eye.Rotation() * Vec3::Right()));
    // Half the screen's width at one unit of depth; it grows in proportion to depth.
    const float halfView = std::tan(camera->FieldOfView() * kDeg2Rad * 0.5f) * camera->Aspect();
    const float halfWidth = 0.5f * text.PreferredWidth() * std::abs(GetTransform().LossyScale().x);
    if (halfView <= 0 || halfWidth <= 0) return 1;
    // The depth at which the text's far end meets the screen's edge, less a margin: the text has
    // faded out by then, and is whole from a third further off.
    const float fits = (halfWidth + across) / (halfView * SCREEN_MARGIN);
    // With halfWidth + across = 9.4 and halfView = 1, fits is 10: the share is 0 at depth 10, 0.5
    // at 11.75 and 1 from 13.5 on.
    return std::clamp((depth - fits) / (FIT_FADE * fits), 0.0f, 1.0f);
}

void TextShower::Apply() {
    Text* text = Find<Text>();
    if (text == nullptr) return;
    Rgba c = text->Color();
    // The smaller share wins, so the two fades don't darken each other. The fade-in's progress
    // stays in shown, untouched by closeness.
    c.a = shown * std::min(NearCameraShare(GetTransform().Position(), FadeOutTo, FadeOutFrom), ScreenShare(*text));
    text->SetColor(c);
}

void TextShower::OnFrame() {
    Text* text = Find<Text>();
    const Camera* camera = Camera::Main();
    if (text == nullptr || camera == nullptr) return;
    // Measured along world z, not along the view: a text at z 200 starts once the camera reaches z
    // 20. Until then shown stays 0.
    if (fading || GetTransform().Position().z >= camera->GetTransform().Position().z + ActivationOffset) {
        Apply();
        return;
    }
    // One fade over FadeDuration from the alpha as it stands; once started it runs to 1 and the
    // text stays visible, so it is never restarted.
    fading = true;
    // The tween's callbacks hold a Ref and test it, so they do nothing to a component that is
    // gone.
    Ref<TextShower> ref = this;
    CurrentTweens()
        .To([ref] { return ref ? ref->shown : 1.0f; },
            [ref](float a) {
                if (!ref) return;
                ref->shown = a;
                ref->Apply();
            },
            1.0f, FadeDuration)
        .Label(this)
        .LinkTo(*this);
    Apply();
}

void FailPanel::OnCreate() {
    SceneSingleton<FailPanel>::OnCreate();
    if (!IsRegisteredInstance()) return;
    group = Find<CanvasGroup>();
}

void FailPanel::Animate() {
    CanvasGroup* g = group.Get();
    if (g == nullptr) return;
    // A fade still running would write the same alpha as the new one. The label given below is
    // what this call finds it by.
    CurrentTweens().KillTweensOf(g);
    Ref<CanvasGroup> ref = g;
    CurrentTweens()
        .To([ref] { return ref ? ref->Alpha() : 1.0f; },
            [ref](float a) {
                if (ref) ref->SetAlpha(a);
            },
            1.0f, FADE_IN)
        .Label(g)
        .LinkTo(*g);
}

void FailPanel::OnFrame() {
    if (!DeveloperTools::DebugMode || !Input::Current().KeyWentDown(Key::M)) return;
    Animate();
    if (GMgr* mgr = GMgr::Instance.Get()) mgr->OnFail(0);
}

void SlowmoToggler::Slowmo(bool slowmo) {
    Time::SetTimeScale(slowmo ? 0.25f : 1.0f);
}

void FixMobileDepth::OnCreate() {
    if (Camera* camera = Find<Camera>())
        camera->SetDepthTextureMode(camera->GetDepthTextureMode() | DepthTextureDepth);
}
