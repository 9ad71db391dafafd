/*
 * Each test gets its own engine, scripted input and dialog manager, built in the constructor and
 * advanced only when the test runs frames. Make leaves a spec in nextSpec, the manager's Create
 * builds the template registered for the class, and the build function copies that spec into the
 * new dialog. The dialog's overridden hooks then add lines such as "A in ended" to the journal
 * shared by all dialogs of the test. Tests drive time with RunSeconds or TimeOf and compare the
 * journal with the state of dialog, manager and backdrop.
 */
#pragma once
// A headless engine with the interface installed, a dialog canvas with its backdrop and a
// dialog manager, and test dialogs whose hooks write into a journal.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/const.h"
#include "game/ui/base_dialog.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "platform/core/asset.h"
#include "platform/device/debug_log.h"
#include "platform/device/screen.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/input/input_script.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "support/recorder.h"

/// What a test dialog does: its animation values and where it writes its hooks.
struct TestDialogSetup {
    // Tests fill this struct by position, as in {FADE, 0.2f, 0.2f, true, true}, so reordering the
    // fields would change their meaning without an error for the two floats or the two bools.
    DialogAnimationType type = DialogAnimationType::FADE;
    float inTime = 0.2f;
    float outTime = 0.2f;
    bool background = true;
    bool hidesOnBack = false;
};

class TestDialog : public BaseDialog {
  public:
    TestDialogSetup spec;
    // Null until Make has its dialog back from Create; Note writes nothing before that.
    Journal* journal = nullptr;
    std::string name;

    bool ShowDialogBackground() override { return spec.background; }
    bool HidesOnBackClicked() override { return spec.hidesOnBack; }

  protected:
    void Note(const std::string& what) {
        // Tests search for the exact text, name, one space and event, so a changed wording here
        // makes their searches miss.
        if (journal) journal->push_back(name + " " + what);
    }
    void InAnimationStarted() override {
        BaseDialog::InAnimationStarted();
        Note("in started");
    }
    void InAnimationEnded() override {
        BaseDialog::InAnimationEnded();
        Note("in ended");
    }
    void OutAnimationStarted() override {
        BaseDialog::OutAnimationStarted();
        Note("out started");
    }
    void OutAnimationEnded() override {
        // Noted before the base call, unlike the other hooks, so that this line stands ahead of
        // anything the base call sets off, such as the next dialog's "in started". The queue test
        // compares those positions.
        Note("out ended");
        BaseDialog::OutAnimationEnded();
    }
    DialogAnimationType GetAnimationType() override { return spec.type; }
    float AnimationInTime() override { return spec.inTime; }
    float AnimationOutTime() override { return spec.outTime; }
};

/// A second class, so GetTemplate has a choice to make.
class OtherDialog : public TestDialog {};

class DialogTest : public ::testing::Test {
  protected:
    DialogTest() {
        DebugLog::SetEchoToStderr(false);
        Screen::ResetForTest();
        script = &input.UseSource<InputScript>();
        ui = InstallUi(engine);
        Const::Groups groups;
        auto dialogs = std::make_shared<Const::DialogsGroup>();
        // Both templates are ready here because default member initializers run before the
        // constructor body.
        dialogs->dialogs = {testTemplate, otherTemplate};
        groups.dialogs = dialogs;
        asset = std::make_shared<Const>(groups);
        // Must happen before the first Create, which finds the template for a dialog class through
        // this list.
        LoadedAssets::Add(asset);

        Scene& s = engine.Scenes().Active();
        SceneObject& canvasObject = s.CreateObject("DialogCanvas");
        canvasObject.UseTransform<RectTransform>();
        canvas = &canvasObject.Attach<Canvas>();
        SceneObject& bg = s.CreateObject("DialogBackground", &canvasObject.GetTransform());
        RectTransform& bgRect = bg.UseTransform<RectTransform>();
        // Anchors at opposite corners with a zero size delta stretch the backdrop over the whole
        // canvas, so a touch near the screen edge can hit it.
        bgRect.SetAnchors({0, 0}, {1, 1});
        bgRect.SetSizeDelta({0, 0});
        backdrop = &bg.Attach<Image>();
        bg.Attach<ButtonBaseEventTrigger>();
        background = &bg.Attach<DialogBackground>();
        mgr = &s.CreateObject("DialogMgr").Attach<DialogMgr>();
        // The canvas and backdrop are wired by hand before the first frame runs, so the manager
        // never sees a frame without them.
        mgr->currentCanvas = canvas;
        mgr->dialogBackground = background;
        engine.RunFrames(1);
    }
    // The screen state is static and would otherwise carry over into the next test.
    ~DialogTest() override { Screen::ResetForTest(); }

    /// A new test dialog (of class T) with its spec, created through the manager.
    template <class T = TestDialog>
    T* Make(const std::string& name, TestDialogSetup s = {}) {
        // Has to come before Create, since the template is built inside that call.
        nextSpec = s;
        T* d = mgr->Create<T>();
        // Create returns null when the class has no template, and Make passes that on.
        if (d) {
            d->journal = &journal;
            d->name = name;
        }
        return d;
    }
    void RunSeconds(double seconds) {
        const double until = Time::GameTimePrecise() + seconds;
        // The 1e-9 absorbs rounding: twelve frames of 1/60 s may sum to a hair under 0.2 s and
        // would cost a thirteenth. The frame limit ends the run if game time stands still.
        engine.RunUntil([&] { return Time::GameTimePrecise() >= until - 1e-9; }, 100000);
    }
    /// The game time at which the journal first holds line, after running at most seconds.
    double TimeOf(const std::string& line, double seconds = 5) {
        const double start = Time::GameTimePrecise();
        auto has = [&] { return std::find(journal.begin(), journal.end(), line) != journal.end(); };
        engine.RunUntil([&] { return has() || Time::GameTimePrecise() - start > seconds; }, 100000);
        // If the line is already there, this is the present time, not the time it was written, so
        // clear the journal before reusing a name. A line that does not turn up gives -1.
        return has() ? Time::GameTimePrecise() : -1;
    }

    // The spec the next template build gives its dialog (set before Create).
    static inline TestDialogSetup nextSpec{};
    template <class T>
    static std::shared_ptr<const Template> MakeTemplate(const char* name) {
        return std::make_shared<Template>(name, [](Scene& s) -> SceneObject& {
            SceneObject& o = s.CreateObject("Dialog");
            RectTransform& r = o.UseTransform<RectTransform>();
            r.SetAnchors({0, 0}, {1, 1});
            r.SetSizeDelta({0, 0});
            o.Attach<CanvasGroup>();
            // Only this centred 600 by 400 panel carries an Image; the stretched root has none, so
            // touches beside the panel can reach the backdrop.
            SceneObject& panel = s.CreateObject("Panel", &o.GetTransform());
            panel.UseTransform<RectTransform>().SetSizeDelta({600, 400});
            panel.Attach<Image>();
            // Read when the template is built, not when MakeTemplate runs, and copied, so a later
            // Make leaves earlier dialogs alone.
            o.Attach<T>().spec = nextSpec;
            return o;
        });
    }

    // The order matters: input is constructed from engine, and since members are destroyed in
    // reverse, ui and input go before the engine they were given.
    Engine engine;
    Input input{engine};
    InputScript* script = nullptr;
    std::unique_ptr<UiSystem> ui;
    std::shared_ptr<const Template> testTemplate = MakeTemplate<TestDialog>("TestDialog");
    std::shared_ptr<const Template> otherTemplate = MakeTemplate<OtherDialog>("OtherDialog");
    std::shared_ptr<Const> asset;
    Canvas* canvas = nullptr;
    Image* backdrop = nullptr;
    DialogBackground* background = nullptr;
    DialogMgr* mgr = nullptr;
    Journal journal;
};
