// Start-up as a run goes through it: the resolution scene, "Talvor_SecondScene" 0.1 s and a
// resolution change later, and the main scene 0.2 s after that; in and out of developer mode,
// with screens that need no change, screens that are lowered, and a request that times out.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/content.h"
#include "content/course/level_templates.h"
#include "content/level_schema.h"
#include "content/look/startup_title.h"
#include "content/studio_pages.h"
#include "game/core/g_mgr.h"
#include "game/services/developer_tools.h"
#include "game/services/menu_pool.h"
#include "game/services/startup_scripts.h"
#include "game/services/talvor_constants.h"
#include "game/ui/overlays.h"
#include "platform/device/debug_log.h"
#include "platform/device/platform_info.h"
#include "platform/device/screen.h"
#include "platform/device/url.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene_object.h"
#include "platform/store/player_store.h"
#include "platform/time/time.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

using ::testing::HasSubstr;

namespace {

// Runs the start-up headlessly on a scripted input and checks what it leaves behind: scene loads
// and their times, log lines, the screen's size and the player's store. Start builds an engine,
// input and UI, hooks the load recorder and opens the resolution scene; frames then carry the run
// on until the main scene is active, with Tap pressing buttons on the way. The log, the store and
// the static state of Screen and DebugLog outlive a run, so a test that starts several runs resets
// what the next one must not inherit.
class StartupTest : public ::testing::Test {
  protected:
    // Static state is put to known values before the log capture begins. Logging has to be
    // switched on here because a player's run ends with it off, which would leave the next test
    // with no plain log lines to search.
    StartupTest() {
        DebugLog::SetEchoToStderr(false);
        DebugLog::SetEnabled(true);
        Screen::ResetForTest();
        Resources::Clear();
        PlatformInfo::SetForTest(PlatformKind::Linux);
        DeveloperTools::DebugMode = false;
        log = std::make_unique<ScopedLogCapture>();
    }
    // The engine goes first, while the log capture and the store still exist; only then are the
    // statics put back for whichever test follows in the same process.
    ~StartupTest() override {
        Stop();
        log.reset();
        Resources::Clear();
        DebugLog::SetEnabled(true);
        Screen::ResetForTest();
        PlatformInfo::ResetForTest();
        DeveloperTools::DebugMode = false;
    }

    /// A new run of the game from its first scene.
    void Start(StartupOptions options) {
        // Ends the run before, if there was one, so two engines are not alive together and the
        // indices into loads start again from 0.
        Stop();
        engine = std::make_unique<Engine>();
        input = std::make_unique<Input>(*engine);
        // Borrowed from input, so it is good only until the next Stop; each Start points it at the
        // new run's script.
        script = &input->UseSource<InputScript>();
        ui = InstallUi(*engine);
        RegisterContent(*engine, options);
        // Hooked before the first scene is opened, so that loads[0] is the resolution scene,
        // loads[1] the second scene and loads[2] the main one. The timing checks depend on these
        // positions.
        engine->Scenes().SceneLoaded.Add([this](const std::string& name) {
            loads.push_back(name);
            loadTimes.push_back(Time::GameTimePrecise());
        });
        // A fatal assertion leaves only the function it stands in: if the scene can't be opened,
        // Start returns early and the calling test still goes on.
        ASSERT_TRUE(engine->Scenes().OpenSceneNow(kResolutionSceneName));
    }
    // Takes the run down in reverse order of its making, since the UI and the input were both
    // built on the engine. The log and the store are left alone, so a second Start in one test
    // sees what the first run saved.
    void Stop() {
        ui.reset();
        input.reset();
        engine.reset();
        loads.clear();
        loadTimes.clear();
    }
    std::string ActiveScene() { return engine->Scenes().Active().Name(); }
    // Gives up after maxFrames and returns false, so a start-up that hangs fails its test instead
    // of blocking it.
    bool RunUntilMainScene(int maxFrames = 600) {
        return engine->RunUntil([&] { return ActiveScene() == kMainSceneName; }, maxFrames);
    }
    /// Index of the first captured line containing text, or -1.
    int LineOf(std::string_view text) const {
        // Positions in the log stand for order in time, which lets tests compare two results with
        // <. As the first match wins, a line left from an earlier run would hide a later one;
        // tests with several runs clear the log in between.
        const auto& lines = log->Lines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
        return -1;
    }
    /// The button of that name in either scene, shown or hidden.
    SceneObject* Find(const std::string& name) {
        // The walk isn't cut short at a match; the null check keeps the first button found when a
        // name occurs twice.
        SceneObject* found = nullptr;
        engine->Scenes().ForEachScene([&](Scene& scene) {
            for (Button* b : scene.FindAll<Button>(true))
                if (found == nullptr && b->Object().Name() == name) found = &b->Object();
        });
        return found;
    }
    /// Taps the middle of a button as a player would.
    void Tap(const std::string& name) {
        SceneObject* button = Find(name);
        ASSERT_NE(button, nullptr) << name;
        // The button must sit on a RectTransform: a cast to a reference throws std::bad_cast when
        // it doesn't.
        const UiRect r = dynamic_cast<RectTransform&>(button->GetTransform()).ScreenRect();
        const Vec2 at = r.Center();
        // The gesture plays out only as frames run. Three frames leave room for the press, the
        // one-frame wait and the release.
        script->Press(at.x, at.y).WaitFrames(1).Release();
        engine->RunFrames(3);
    }

    // Declared first and therefore destroyed last, after everything that may read or write it.
    ScopedPlayerStore store;
    // Held by pointer so that the destructor can end the capture at a chosen moment, after the
    // engine has gone.
    std::unique_ptr<ScopedLogCapture> log;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Input> input;
    InputScript* script = nullptr;
    std::unique_ptr<UiSystem> ui;
    std::vector<std::string> loads;
    // Game time of each load, at the same index as its name in loads.
    std::vector<double> loadTimes;
};

TEST_F(StartupTest, APlayersStartUpLowersTheScreenAppliesTheSettingsAndFallsSilent) {
    Start({});
    ASSERT_TRUE(RunUntilMainScene());
    EXPECT_THAT(loads, testing::ElementsAre(kResolutionSceneName, "Talvor_SecondScene", "Talvor_MainScene"));
    // The delay can end only on a frame, so the load may come up to two frames late but not early;
    // 1e-6 allows for rounding in the sums of frame times.
    EXPECT_GE(loadTimes[2] - loadTimes[1], InitialScript::LOAD_DELAY - 1e-6);
    EXPECT_LT(loadTimes[2] - loadTimes[1], InitialScript::LOAD_DELAY + 2 * Engine::kHeadlessFrame);
    EXPECT_GE(loadTimes[1], 0.1 - 1e-6) << "0.1 s before the resolution changes";

    const int initial = LineOf("Initial screen resolution: 1080/1920");
    // On a 1080x1920 screen 70% of the width is 756, below the floor of 800, so the width becomes
    // 800 and the height follows the shape: 1920 * 800 / 1080 = 1422.2, cut to 1422.
    const int setting = LineOf("Setting resolution to: 800/1422");
    const int success = LineOf("Resolution change successfull");
    const int ended = LineOf("Resolution change ended. Loading InitialScene");
    // Checking only the first index is enough: the chain below makes each later index greater than
    // this one, and a missing line would give -1 and break it.
    ASSERT_GE(initial, 0);
    EXPECT_LT(initial, setting);
    EXPECT_LT(setting, success);
    EXPECT_LT(success, ended);
    EXPECT_EQ(Screen::Width(), 800);
    EXPECT_EQ(Screen::Height(), 1422);
    EXPECT_FALSE(store.Store().Has(ResolutionScript::RESOLUTION_TIMED_OUT_KEY));

    EXPECT_FALSE(DeveloperTools::DebugMode);
    EXPECT_EQ(engine->Scenes().FindFirst<DeveloperTools>(true), nullptr) << "the developer tools are gone";
    EXPECT_TRUE(GMgr::Instance);
    ASSERT_TRUE(MenuPool::Instance);
    EXPECT_FALSE(MenuPool::Instance->Copies("CollectTextPool").empty());
    EXPECT_FALSE(MenuPool::Instance->Copies("GemCollectPool").empty());
    EXPECT_EQ(Screen::TargetFrameRate(), 60);
    EXPECT_EQ(Screen::VSyncCount(), 1);
    EXPECT_EQ(Screen::SleepTimeout(), Screen::kSystemSetting);
    EXPECT_EQ(Screen::QualityLevel(), 0);
    EXPECT_FALSE(Input::MultiTouch());
    EXPECT_FALSE(DebugLog::Enabled());
    // The debug log goes quiet; what went wrong is still said.
    DebugLog::Log("nobody hears this");
    DebugLog::Warning("a warning is heard");
    DebugLog::Error("an error is heard");
    EXPECT_FALSE(log->Contains("nobody hears this"));
    EXPECT_TRUE(log->Contains("a warning is heard"));
    EXPECT_TRUE(log->Contains("an error is heard"));
}

// From the first frame the title stands over the sky, and it goes only once the main scene's load
// cover is fully in: no frame shows the main scene before its first level is there.
TEST_F(StartupTest, TheTitleCoversTheStartUpUntilTheLoadCoverIsIn) {
    // The shipped course, so the main scene loads a level under its cover as a run does.
    const std::filesystem::path levels =
        std::filesystem::path(UPFLOAT_TEST_FIXTURES).parent_path().parent_path() / "content" / "levels";
    // Two levels up from the fixtures directory, then content/levels. The macro must have no
    // trailing slash, because parent_path would then strip just the slash and the path would end
    // one level too deep.
    CourseLoad course = LevelLoader(CourseSchema()).LoadCourse(levels);
    ASSERT_TRUE(course.Ok());
    InstallCourse(CourseTemplates::FromCourse(std::move(course)));
    // The installed course outlasts the engine, so a local destructor removes it, also when an
    // ASSERT leaves the test early.
    struct Uninstall {
        ~Uninstall() { InstallCourse({}); }
    } uninstall;
    Start({});
    // Gives null as soon as no active title is found, so a title that is merely hidden counts as
    // gone too.
    auto title = [&]() -> SceneObject* {
        StartupTitle* t = engine->Scenes().FindFirst<StartupTitle>(false);
        return t != nullptr ? &t->Object() : nullptr;
    };
    // Counts as 0 unless the cover really is on screen: a missing instance, a missing canvas group
    // or an object not live in the tree all give 0, whatever alpha the group holds.
    auto coverAlpha = [] {
        const ScreenLoadTransition* cover = ScreenLoadTransition::Instance.Get();
        const CanvasGroup* g = cover != nullptr ? cover->canvasGroup.Get() : nullptr;
        return g != nullptr && g->Object().LiveInTree() ? g->Alpha() : 0.0f;
    };
    engine->RunFrames(1);
    ASSERT_NE(title(), nullptr);
    bool sawMain = false, gone = false;
    // Stops at the first frame without a title, so the cover is judged on exactly that frame.
    // sawMain is updated before the title is looked up, which allows the title to go on the very
    // frame the main scene becomes active.
    for (int frame = 0; frame < 600 && !gone; ++frame) {
        engine->RunFrame(Engine::kHeadlessFrame);
        sawMain = sawMain || ActiveScene() == kMainSceneName;
        if (title() == nullptr) {
            gone = true;
            EXPECT_TRUE(sawMain) << "the title lasts until the main scene";
            EXPECT_GE(coverAlpha(), 1.0f) << "the cover stands in where the title was, frame " << frame;
        }
    }
    EXPECT_TRUE(gone);
    // Stopped by hand because the course is uninstalled when this body ends, before the fixture's
    // destructor would get to the engine.
    Stop();
}

TEST_F(StartupTest, DeveloperModeWaitsForTheConfirmationAndKeepsItsToolsAcrossTheScenes) {
    const struct {
        const char* why;
        bool developerTools;  // active in the resolution scene
        int forcedByUser;     // the settings dialog's switch
    } cases[] = {{"tools active in the scene", true, 0}, {"switched on in the settings dialog", false, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Written before Start so the run finds it from its first frame. Both cases write the key,
        // as the store is shared and the second would otherwise see the first one's value.
        store.Store().WriteInt(ResolutionScript::DeveloperModeForcedByUserKey, c.forcedByUser);
        Start({.developer = c.developerTools, .confirmationButton = true});
        engine->RunFrames(120);
        EXPECT_EQ(ActiveScene(), kResolutionSceneName) << "waits for the button";
        EXPECT_TRUE(DeveloperTools::DebugMode);
        // Below 0 means the line isn't in the log: no resolution change was asked for while the
        // button waited.
        EXPECT_LT(LineOf("Setting resolution to"), 0);

        Tap("DeveloperConfirmation");
        ASSERT_NE(Find("DeveloperConfirmation"), nullptr);
        EXPECT_FALSE(Find("DeveloperConfirmation")->LiveSelf()) << "the button hides";
        ASSERT_TRUE(RunUntilMainScene());
        EXPECT_TRUE(DebugLog::Enabled()) << "a developer's log stays on";
        DeveloperTools* tools = engine->Scenes().FindFirst<DeveloperTools>();
        ASSERT_NE(tools, nullptr) << "kept across the loads";
        EXPECT_EQ(&tools->GetScene(), &engine->Scenes().Persistent());
        EXPECT_FALSE(tools->eventSystem) << "the tools' own dispatcher goes once the game's scenes run";
        EXPECT_TRUE(tools->buttonsWrapper);
        // Without this the next case's check that no resolution was set yet could find a line from
        // this one.
        log->Clear();
    }
}

TEST_F(StartupTest, TheDeveloperButtonsShowTheirToolsAndDeleteTheSavedData) {
    store.Store().WriteInt("level_total", 7);
    Start({.developer = true, .confirmationButton = true});
    engine->RunFrames(2);
    Tap("DeveloperConfirmation");
    ASSERT_TRUE(RunUntilMainScene());
    engine->RunFrames(2);
    DeveloperTools* tools = engine->Scenes().FindFirst<DeveloperTools>();
    ASSERT_NE(tools, nullptr);
    SceneObject* wrapper = tools->buttonsWrapper.Get();
    ASSERT_NE(wrapper, nullptr);
    EXPECT_FALSE(wrapper->LiveSelf());
    Tap("DevToggle");
    EXPECT_TRUE(wrapper->LiveSelf());
    Tap("DeleteSavedData");
    EXPECT_FALSE(store.Store().Has("level_total"));
    EXPECT_GE(LineOf("Dev_DeleteSavedData"), 0);
    Tap("DevToggle");
    EXPECT_FALSE(wrapper->LiveSelf());
}

TEST_F(StartupTest, WithoutAConfirmationButtonDeveloperModeGoesStraightOn) {
    Start({.developer = true, .confirmationButton = false});
    // Sixty frames is half of what the confirmation test spends waiting at its button, so a run
    // that stopped for one would fail here.
    ASSERT_TRUE(RunUntilMainScene(60));
    EXPECT_TRUE(DeveloperTools::DebugMode);
}

TEST_F(StartupTest, ScreensAreLoweredToSeventyPercentButNeverBelow800Wide) {
    const struct {
        int width, height;
        // The width is 70% of the screen's but at least 800, and the height keeps the shape.
        // 1440x3200 gives 1008x2240; 1080x2340 would give 756, so it takes 800 and 2340 * 800 /
        // 1080 = 1733.3, cut to 1733. Screens already 800 wide or less are left alone, 800 itself
        // included.
        int expectWidth, expectHeight;  // 0: no change asked
    } cases[] = {{720, 1280, 0, 0}, {800, 1600, 0, 0}, {1080, 2340, 800, 1733}, {1440, 3200, 1008, 2240}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Screen::SetSize(c.width, c.height);
        std::vector<std::string> requests;
        // Plays a device that obeys: it notes the request and takes on the size, which is what
        // lets the run report success.
        Screen::SetResolutionHandler([&](int w, int h, bool fullScreen) {
            requests.push_back(std::to_string(w) + "x" + std::to_string(h) + (fullScreen ? " full" : ""));
            Screen::SetSize(w, h);
        });
        Start({});
        ASSERT_TRUE(RunUntilMainScene());
        if (c.expectWidth == 0) {
            EXPECT_TRUE(requests.empty());
            EXPECT_GE(LineOf("No need to change resolution."), 0);
        } else {
            EXPECT_THAT(requests, testing::ElementsAre(std::to_string(c.expectWidth) + "x" +
                                                       std::to_string(c.expectHeight) + " full"));
            EXPECT_GE(LineOf("Resolution change successfull"), 0);
        }
        // The handler refers to this case's requests, so it has to go before they do. Logging
        // comes back on because the player's run just finished switched it off, and the next case
        // searches the log.
        Screen::SetResolutionHandler({});
        DebugLog::SetEnabled(true);
        log->Clear();
    }
}

TEST_F(StartupTest, ARequestTheDeviceIgnoresTimesOutOnceAndIsNeverTriedAgain) {
    int requests = 0;
    // Counts the request but leaves the size as it was, so the change does not show and the run
    // has to wait out its timeout.
    Screen::SetResolutionHandler([&](int, int, bool) { ++requests; });
    Start({});
    ASSERT_TRUE(RunUntilMainScene());
    EXPECT_EQ(requests, 1);
    EXPECT_GE(LineOf("Resolution change timeout"), 0);
    EXPECT_LT(LineOf("Resolution change successfull"), 0);
    EXPECT_GE(loadTimes[1], 0.1 + ResolutionScript::RESOLUTION_TIMEOUT - 1e-6);
    // This saved mark is what the second launch goes by; it survives because Stop doesn't touch
    // the store.
    EXPECT_EQ(store.Store().ReadInt(ResolutionScript::RESOLUTION_TIMED_OUT_KEY, 0), 1);
    EXPECT_EQ(Screen::Width(), 1080);

    // The next launch leaves the screen as it is.
    DebugLog::SetEnabled(true);
    log->Clear();
    Start({});
    ASSERT_TRUE(RunUntilMainScene());
    EXPECT_EQ(requests, 1);
    EXPECT_GE(LineOf("No need to change resolution."), 0);
    Screen::SetResolutionHandler({});
}

TEST_F(StartupTest, TheStudioPagesAreWebAddressesOpenedThroughTheUrlOpener) {
    Start({});
    std::vector<std::string> opened;
    // Takes the place of the real opener, so no browser starts; returning true reports the page as
    // opened. It is removed at the end because it refers to a local list.
    Url::SetOpenerForTest([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    for (const std::string* page :
         {&TalvorConstants::TALVOR_WEBSITE_URL, &TalvorConstants::TALVOR_PRIVACY_POLICY_URL,
          &TalvorConstants::TALVOR_TERMS_OF_SERVICE_URL, &TalvorConstants::TALVOR_FB_PAGE_URL,
          &TalvorConstants::TALVOR_IG_PAGE_URL}) {
        EXPECT_THAT(*page, testing::StartsWith("https://"));
        EXPECT_THAT(*page, HasSubstr("example.org"));
        EXPECT_TRUE(TalvorConstants::Open(*page)) << *page;
    }
    EXPECT_EQ(opened.size(), 5u);
    // Pages are opened in the order of the list above, so index 1 is the privacy policy.
    EXPECT_EQ(opened[1], STUDIO_PRIVACY_POLICY_URL);
    Url::SetOpenerForTest({});
}

}  // namespace
