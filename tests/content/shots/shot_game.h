#pragma once
// The shipped game started headless for pictures: an offscreen renderer of W x H, the course,
// the content and the interface, scripted input, and an autoplay runner that joins the main
// scene as it is made (so it sees the first level load), held back until the test lets it play.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/autoplay/interface_flow.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/physics/physics_world.h"
#include "platform/render/gl/gl_renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/store/player_store.h"
#include "platform/ui/ui_system.h"
#include "support/gl_context.h"

class ShotGame : public ::testing::Test {
  public:
    /// The picture's size: a portrait 9:16.
    static constexpr int W = 180, H = 320;

  protected:
    void SetUp() override {
        UPFLOAT_REQUIRE_GL();
        DebugLog::SetEchoToStderr(false);
        PlatformInfo::SetForTest(PlatformKind::Linux);
        Screen::ResetForTest();
        Screen::SetSize(W, H);
        std::string error;
        renderer = GlRenderer::Create(W, H, error);
        ASSERT_TRUE(renderer) << error;
        CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(LevelsFolder());
        ASSERT_TRUE(course.Ok());
        InstallCourse(CourseTemplates::FromCourse(std::move(course)));
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>(*engine);
        script = &input->UseSource<InputScript>();
        physics = InstallPhysics(*engine);
        ui = InstallUi(*engine);
        RegisterContent(*engine);
        engine->Scenes().SceneLoaded.Add([this](const std::string& name) {
            if (name != kMainSceneName || runner) return;
            runner =
                &engine->Scenes()
                     .Active()
                     .CreateObject("Autoplay")
                     .Attach<AutoplayRunner>(
                         *script, 1, [](const std::string&) {}, std::make_unique<InterfaceFlow>(*script));
            runner->SetEnabled(false);
        });
        ASSERT_TRUE(engine->Scenes().OpenSceneNow(kMainSceneName));
    }
    void TearDown() override {
        // The runner lets go of the finger it holds down as it goes, through the input script,
        // so it goes before the input does.
        if (engine)
            if (AutoplayRunner* r = runner.Get()) engine->Scenes().Active().DestroyNow(r->Object());
        ui.reset();
        physics.reset();
        input.reset();
        engine.reset();
        InstallCourse({});
        Resources::Clear();
        renderer.reset();
        Screen::ResetForTest();
        PlatformInfo::ResetForTest();
    }

    std::unique_ptr<GlRenderer> renderer;
    ScopedPlayerStore store;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    InputScript* script = nullptr;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<UiSystem> ui;
    Ref<AutoplayRunner> runner;
};
