#include "game/gameplay/level_effects.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/core/g_mgr.h"
#include "game/data/storage.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "support/game_scenario.h"

namespace {

// Stands in for the ground checker's events.
class Ground {
  public:
    Event<Ground> OnGrounded;
    Event<Ground> OnLeavingGround;
    void Land() { OnGrounded.Raise(); }
    void TakeOff() { OnLeavingGround.Raise(); }
};

using LevelEffectsTest = GameScenario;

TEST_F(LevelEffectsTest, SpeedLinesPlayInTheAirAndFollowTheGroundOnce) {
    SceneObject& o = Active().CreateObject("SpeedLines");
    ParticleEffect& effect = o.Attach<ParticleEffect>();
    SpeedLinesShower& lines = o.Attach<SpeedLinesShower>();
    Ground ground;
    lines.Follow(ground.OnGrounded, ground.OnLeavingGround);
    lines.Follow(ground.OnGrounded, ground.OnLeavingGround);
    EXPECT_EQ(ground.OnGrounded.Count(), 1u);
    EXPECT_EQ(ground.OnLeavingGround.Count(), 1u);

    ground.TakeOff();
    EXPECT_TRUE(effect.IsEmitting());
    ground.Land();
    EXPECT_FALSE(effect.IsEmitting());

    // Without an effect on its object the shower does nothing.
    SpeedLinesShower& bare = Active().CreateObject("Bare").Attach<SpeedLinesShower>();
    bare.EnableLines();
    bare.DisableLines();
}

class TextShowerTest : public GameScenario {
  protected:
    TextShowerTest() {
        SceneObject& cam = Active().CreateObject("Camera");
        cam.SetTag("MainCamera");
        cam.Attach<Camera>();
        camera = &cam;
        SceneObject& o = Active().CreateObject("CourseText");
        text = &o.Attach<Text>();
        text->SetColor({1, 1, 1, 1});
        o.Attach<TextShower>();
        course = &o;
    }
    SceneObject* camera = nullptr;
    SceneObject* course = nullptr;
    Text* text = nullptr;
};

TEST_F(TextShowerTest, ACourseTextFadesInOnceTheCameraComesWithin180Units) {
    EXPECT_EQ(text->Color().a, 0);
    course->GetTransform().SetPosition({0, 0, 200});
    RunGameSeconds(1);
    EXPECT_EQ(text->Color().a, 0);

    camera->GetTransform().SetPosition({0, 0, 21});  // 179 units behind the text
    engine->RunFrames(2);
    // Two frames start the fade but cannot finish it; a value between 0 and 0.5 rules out a jump
    // straight to full opacity.
    const float started = text->Color().a;
    EXPECT_GT(started, 0);
    EXPECT_LT(started, 0.5f);
    RunGameSeconds(1);
    EXPECT_FLOAT_EQ(text->Color().a, 1);

    camera->GetTransform().SetPosition({0, 0, -500});  // it stays visible
    RunGameSeconds(1);
    EXPECT_FLOAT_EQ(text->Color().a, 1);
}

// Faded in, a course text fades out again over the last units before the camera reaches it and
// shows again once the camera is off it.
TEST_F(TextShowerTest, AFadedInTextFadesOutAsTheCameraReachesIt) {
    course->GetTransform().SetPosition({0, 0, 100});
    RunGameSeconds(1.5);
    ASSERT_FLOAT_EQ(text->Color().a, 1);
    struct Case {
        float inFront;  // units from the camera to the text along its view
        float alpha;
    };
    for (const Case c : {Case{20, 1}, Case{TextShower::FadeOutFrom, 1},
                         Case{(TextShower::FadeOutFrom + TextShower::FadeOutTo) / 2, 0.5f},
                         Case{TextShower::FadeOutTo, 0}, Case{-3, 0}, Case{30, 1}}) {
        SCOPED_TRACE(c.inFront);
        camera->GetTransform().SetPosition({0, 0, 100 - c.inFront});
        engine->RunFrames(1);
        EXPECT_NEAR(text->Color().a, c.alpha, 1e-4f);
    }
}

// A course text wider than the screen at its depth is never drawn cut off at the screen's edges:
// at every depth where it would overflow it is gone, and far off it shows whole.
TEST_F(TextShowerTest, ATextTooWideForTheScreenAtItsDepthIsNeverDrawn) {
    text->SetText("Take the gates that give balloons");
    text->SetFontSize(2);
    course->GetTransform().SetPosition({1.5f, 0, 100});
    RunGameSeconds(1.5);
    const Camera& cam = *camera->Find<Camera>();
    const float halfView = std::tan(cam.FieldOfView() * kDeg2Rad * 0.5f) * cam.Aspect();
    const float halfWidth = text->PreferredWidth() / 2;
    ASSERT_GT(halfWidth, 2.0f) << "wide enough to overflow within the course";
    int overflowing = 0;
    for (float depth = 4; depth <= 80; depth += 0.5f) {
        camera->GetTransform().SetPosition({0, 0, 100 - depth});
        engine->RunFrames(1);
        if (halfWidth + 1.5f > halfView * depth) {
            ++overflowing;
            EXPECT_EQ(text->Color().a, 0) << "cut off at depth " << depth;
        }
    }
    EXPECT_GT(overflowing, 0);
    EXPECT_FLOAT_EQ(text->Color().a, 1) << "whole from far off";
    // A short text at a depth where the long one is gone still shows.
    text->SetText("Go!");
    camera->GetTransform().SetPosition({0, 0, 80});
    engine->RunFrames(1);
    EXPECT_FLOAT_EQ(text->Color().a, 1);
}

// A label, a key or a spring fades as the camera comes near it along the camera's view: each mesh
// keeps its own alpha as the full one, a mesh gone meanwhile is skipped.
class NearCameraFadeTest : public GameScenario {};

TEST_F(NearCameraFadeTest, MeshesFadeByTheDistanceAlongTheCamerasViewFromTheirOwnAlpha) {
    Scene& scene = Active();
    SceneObject& cam = scene.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.Attach<Camera>();
    cam.GetTransform().SetRotation(Quat::Euler(30, 0, 0));
    SceneObject& label = scene.CreateObject("Label");
    NearCameraFade& fade = label.Attach<NearCameraFade>();
    MeshRenderer& solid = scene.CreateObject("Bar", &label.GetTransform()).Attach<MeshRenderer>();
    solid.SetColor(MeshRenderer::BASE_COLOR, {1, 1, 1, 1});
    MeshRenderer& shadow = scene.CreateObject("Shadow", &label.GetTransform()).Attach<MeshRenderer>();
    shadow.SetColor(MeshRenderer::BASE_COLOR, {0, 0, 0, 0.4f});
    MeshRenderer& doomed = scene.CreateObject("Doomed", &label.GetTransform()).Attach<MeshRenderer>();
    const Vec3 forward = cam.GetTransform().Rotation() * Vec3::Forward();
    const Vec3 side = cam.GetTransform().Rotation() * Vec3::Right();
    engine->RunFrames(1);
    scene.DestroyNow(doomed.Object());
    struct Case {
        float inFront, aside;
        float share;
    };
    const float mid = (fade.FadeFrom + fade.FadeTo) / 2;
    for (const Case c : {Case{30, 0, 1}, Case{fade.FadeFrom, 6, 1}, Case{mid, 0, 0.5f}, Case{mid, 4, 0.5f},
                         Case{fade.FadeTo, 0, 0}, Case{-2, 0, 0}, Case{40, 0, 1}}) {
        SCOPED_TRACE(c.inFront);
        label.GetTransform().SetPosition(forward * c.inFront + side * c.aside);
        engine->RunFrames(1);
        EXPECT_NEAR(solid.Color().a, c.share, 1e-4f);
        EXPECT_NEAR(shadow.Color().a, 0.4f * c.share, 1e-4f);
    }
}

class FailPanelTest : public GameScenario {
  protected:
    FailPanelTest() {
        AddInterface();
        SceneObject& o = Active().CreateObject("FailPanel");
        group = &o.Attach<CanvasGroup>();
        group->SetAlpha(0);
        panel = &o.Attach<FailPanel>();
        mgr = &Active().CreateObject("GMgr").Attach<GMgr>();
        engine->RunFrames(1);
    }
    CanvasGroup* group = nullptr;
    FailPanel* panel = nullptr;
    GMgr* mgr = nullptr;
};

TEST_F(FailPanelTest, ThePanelFadesInOverAThirdOfASecond) {
    panel->Animate();
    RunGameSeconds(0.15);
    EXPECT_GT(group->Alpha(), 0);
    EXPECT_LT(group->Alpha(), 1);
    // 0.15 + 0.2 = 0.35 s, just past the third of a second, while the first check falls inside the
    // fade.
    RunGameSeconds(0.2);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

TEST_F(FailPanelTest, KeyMLosesTheLevelOnlyInDeveloperMode) {
    script->Tap(Key::M);
    // Three frames leave room for the attempt and for the dialog one frame later, so the zeros
    // mean the key was ignored.
    engine->RunFrames(3);
    EXPECT_EQ(group->Alpha(), 0);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 0);

    DeveloperTools::DebugMode = true;
    script->Tap(Key::M);
    engine->RunFrames(1);
    EXPECT_EQ(Storage::LevelAttempts.Value(), 1);
    EXPECT_TRUE(journal.empty());
    engine->RunFrames(1);  // the failed dialog follows on the next frame
    EXPECT_EQ(journal, (Journal{"failed"}));
    RunGameSeconds(0.4);
    EXPECT_FLOAT_EQ(group->Alpha(), 1);
}

TEST_F(LevelEffectsTest, SlowMotionAndTheDepthSwitch) {
    SlowmoToggler::Slowmo(true);
    EXPECT_EQ(Time::TimeScale(), 0.25f);
    SlowmoToggler::Slowmo(false);
    EXPECT_EQ(Time::TimeScale(), 1);

    SceneObject& o = Active().CreateObject("Camera");
    Camera& camera = o.Attach<Camera>();
    camera.SetDepthTextureMode(DepthTextureNormals);
    o.Attach<FixMobileDepth>();
    EXPECT_EQ(camera.GetDepthTextureMode(), DepthTextureNormals | DepthTextureDepth);
    Active().CreateObject("NoCamera").Attach<FixMobileDepth>();  // nothing to switch
}

}  // namespace
