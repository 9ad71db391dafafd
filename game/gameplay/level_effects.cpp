/*
 * Drives effects of the view, with each component working by itself. The two fades share a
 * pattern: a tween reads the present alpha, carries it to 1 and writes it back through a Ref, so a
 * target that has gone is left alone. The speed lines just follow whichever events were handed to
 * Follow.
 */
#include "game/gameplay/level_effects.h"

#include "game/core/g_mgr.h"
#include "game/services/developer_tools.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "platform/tween/current_tweens.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

void SpeedLinesShower::OnCreate() {
    lines = GetComponent<ParticleEffect>();
}

void SpeedLinesShower::EnableLines() {
    if (ParticleEffect* effect = lines.Get()) effect->Play();
}

void SpeedLinesShower::DisableLines() {
    if (ParticleEffect* effect = lines.Get()) effect->Stop();
}

void TextShower::OnCreate() {
    if (Text* text = GetComponent<Text>()) {
        Rgba c = text->Color();
        c.a = 0;
        text->SetColor(c);
    }
}

void TextShower::OnFrame() {
    Text* text = GetComponent<Text>();
    const Camera* camera = Camera::Main();
    if (text == nullptr || camera == nullptr || fading) return;
    // With the camera at z 20, a text at z 200 stays hidden and one at z 199 starts to fade. Only
    // z counts, so a text already behind the camera passes too.
    if (GetTransform().Position().z >= camera->GetTransform().Position().z + ActivationOffset) return;
    // One fade over FadeDuration from the alpha as it stands; once started it runs to 1 and the
    // text stays visible, so it is never restarted.
    fading = true;
    Ref<Text> ref = text;
    CurrentTweens()
        .To([ref] { return ref ? ref->Color().a : 1.0f; },
            [ref](float a) {
                if (!ref) return;
                Rgba c = ref->Color();
                c.a = a;
                ref->SetColor(c);
            },
            1.0f, FadeDuration)
        .SetTarget(this)
        .LinkTo(*this);
}

void FailPanel::OnCreate() {
    SceneSingleton<FailPanel>::OnCreate();
    if (!IsRegisteredInstance()) return;
    group = GetComponent<CanvasGroup>();
}

void FailPanel::Animate() {
    CanvasGroup* g = group.Get();
    if (g == nullptr) return;
    // A second call drops the fade under way, so that one tween writes the alpha; the new one
    // takes the full FADE_IN from the alpha reached.
    CurrentTweens().KillTweensOf(g);
    Ref<CanvasGroup> ref = g;
    CurrentTweens()
        .To([ref] { return ref ? ref->Alpha() : 1.0f; },
            [ref](float a) {
                if (ref) ref->SetAlpha(a);
            },
            1.0f, FADE_IN)
        .SetTarget(g)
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
    // The flag is ORed in, so depth-texture modes already set on the camera are kept.
    if (Camera* camera = GetComponent<Camera>())
        camera->SetDepthTextureMode(camera->GetDepthTextureMode() | DepthTextureDepth);
}
