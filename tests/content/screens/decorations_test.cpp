// The decorative loops where the screens place them, watched over time on the real dialogs: the
// shines on the claim, buy and extra-keys buttons, the shaking icons, the rays behind rewards,
// the wobbling texts, the gift's entrance and the panels sized for the screen's shape.

#include <algorithm>
#include <cmath>

#include "content/ui_builders.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/settings_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/ui/ui_animations.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/snap_pager.h"
#include "platform/ui/text.h"
#include "screens_fixture.h"

namespace {

// Samples decorations frame by frame on real dialogs and compares the extremes or sums with the
// ranges their animations should reach. A test opens a dialog, picks the moving object with At,
// follows it with Watch, then hides the dialog at once and runs a few frames before the next one.
// The later tests use the same fixture for still properties: panel scale, texts that fit and page
// dots. Angles go through Z, which gives signed degrees so that tilts to either side compare
// alike.
class Decorations : public ScreensTest {
  protected:
    /// A dialog of type D made, initialised and shown, after its in-animation.
    template <class D>
    D& Open() {
        D* d = DialogMgr::Instance->Create<D>();
        EXPECT_NE(d, nullptr);
        // Initialised before it is shown, and without arguments, so D needs an Initialize that can
        // be called that way.
        d->Initialize();
        d->RequestShow();
        RunSeconds(1);
        return *d;
    }
    /// The object at the end of a path of names, each searched under the one before.
    static SceneObject& At(SceneObject& root, std::initializer_list<const char*> path) {
        // Going name by name tells apart objects that share a name, such as the Shine of several
        // buttons. When a name is missing the failure is recorded and root is returned, so the
        // caller still holds a valid reference but goes on with the wrong object.
        SceneObject* o = &root;
        for (const char* name : path) {
            o = Find(*o, name);
            if (o == nullptr) {
                ADD_FAILURE() << name << " not found";
                return root;
            }
        }
        return *o;
    }
    /// Runs for seconds of game time, calling sample after every frame.
    void Watch(double seconds, const std::function<void()>& sample) {
        // The condition is there only to be called: it answers false each time, so the run lasts
        // the full time and its result means nothing.
        RunUntil(
            [&] {
                sample();
                return false;
            },
            seconds);
    }
    static float Z(const SceneObject& o) {
        // Maps angles above 180 to negative ones, so 356 becomes -4 and a lean to either side has
        // the same absolute value.
        float z = o.GetTransform().LocalEulerAngles().z;
        return z > 180 ? z - 360 : z;
    }
};

TEST_F(Decorations, ShinesSweepAcrossTheirButtonsAgainAndAgain) {
    // Watched on each dialog while it is shown.
    const auto sweeps = [&](const char* name, SceneObject& shine, float width) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(shine.LiveInTree());
        EXPECT_NE(shine.GetTransform().Parent()->Object().Find<RectClip>(), nullptr)
            << "kept inside the button";
        auto& rect = static_cast<RectTransform&>(shine.GetTransform());
        // Seeded beyond any real position, so the first sample replaces both.
        float least = 1e9f, most = -1e9f;
        int restarts = 0, crossings = 0;
        float last = rect.AnchoredPosition().x;
        // 3.2 s holds two whole periods of 1.5 s, hence the two restarts expected below.
        Watch(3.2, [&] {
            const float x = rect.AnchoredPosition().x;
            least = std::min(least, x), most = std::max(most, x);
            // A restart is a jump back by more than the button's width between two frames, which
            // the forward sweep can't be mistaken for. A crossing counts only from left to right.
            restarts += x < last - width ? 1 : 0;
            crossings += (last < 0 && x >= 0) ? 1 : 0;
            last = x;
        });
        // For a width of 680 the shine must get left of -612 and right of 612, measured from its
        // anchor; the missing tenth allows for samples falling between the true ends.
        EXPECT_LT(least, -width * 0.9f) << "starts out of sight on the left";
        EXPECT_GT(most, width * 0.9f) << "ends out of sight on the right";
        EXPECT_EQ(restarts, 2) << "every 1.5 s";
        EXPECT_GE(crossings, 2) << "over the button's middle each time";
    };
    Storage::SetCurrencyMain(5000);  // the buy button shows its affordable look, where the shine is
    Tap(Hud(), "DragToMove");
    Win(40);
    LevelCompletedDialog_Full& results = *Shown<LevelCompletedDialog_Full>();
    RunSeconds(1.5);
    sweeps("claim", At(results.Object(), {"ClaimButton", "Shine"}), 680);
    // Hidden with no regard to its out-animation, then two frames are run, so the next dialog is
    // watched on its own.
    results.Hide(true);
    engine->RunFrames(2);
    ShopDialog& shop = Open<ShopDialog>();
    sweeps("buy", At(shop.Object(), {"Buy", "Affordable", "Shine"}), 640);
    shop.Hide(true);
    engine->RunFrames(2);
    ChestsDialog& chests = Open<ChestsDialog>();
    // The shine has to be live in the tree before it can be watched, so the buttons are called up
    // and given a second to come in.
    chests.ShowBuyMoreKeysButtons();
    RunSeconds(1);
    sweeps("more keys", At(chests.Object(), {"BuyMoreKeys", "Shine"}), 640);
}

TEST_F(Decorations, ShakesTiltAndPulseTheirIcons) {
    const auto shakes = [&](const char* name, SceneObject& icon) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(icon.LiveInTree());
        float tilt = 0, pulse = 0;
        // Keeps the largest tilt to either side and the largest scale seen. Frames may miss the
        // exact peak, so each lower bound sits a little under it, while the upper bound catches an
        // overshoot: 1 + 0.1 gives 1.1, accepted from just over 1.08 to 1.101.
        Watch(4.5, [&] {
            tilt = std::max(tilt, std::fabs(Z(icon)));
            pulse = std::max(pulse, icon.GetTransform().LocalScale().x);
        });
        EXPECT_GT(tilt, 3.5f) << "turns to 4 degrees";
        EXPECT_LE(tilt, 4.01f);
        EXPECT_GT(pulse, 1.08f) << "grows by 0.1";
        EXPECT_LE(pulse, 1.101f);
    };
    ShopDialog& shop = Open<ShopDialog>();
    shakes("free gems", At(shop.Object(), {"ExtraGems", "Gem"}));
    shop.Hide(true);
    engine->RunFrames(2);
    ChestsDialog& chests = Open<ChestsDialog>();
    chests.ShowBuyMoreKeysButtons();
    RunSeconds(1);
    shakes("skin in a chest", At(chests.Object(), {"SkinPanel", "Skin"}));
    shakes("more keys", At(chests.Object(), {"BuyMoreKeys", "Key"}));
}

TEST_F(Decorations, RaysTurnBehindRewards) {
    Tap(Hud(), "DragToMove");
    Win(40);
    RunSeconds(1.5);
    SceneObject& earned = At(Shown<LevelCompletedDialog_Full>()->Object(), {"Earned", "Rays"});
    const struct {
        const char* name;
        SceneObject* rays;
    } resultsCase{"earned gems", &earned};
    auto turned = [&](SceneObject& rays) {
        // Adds up the turn from frame to frame, because the angle alone wraps. From 179 to -179
        // the difference is -358, corrected to 2. This holds while a frame turns the rays by less
        // than 180 degrees.
        float total = 0, last = Z(rays);
        Watch(1, [&] {
            float d = Z(rays) - last;
            d += d > 180 ? -360 : d < -180 ? 360 : 0;
            total += d;
            last = Z(rays);
        });
        return total;
    };
    const float speed = earned.Find<GlowRotator>()->speed.z;
    // Watched for one second, the sum in degrees equals the speed in degrees per second. The
    // tolerance is taken from the speed without its sign removed, so this case needs a positive
    // speed.
    EXPECT_NEAR(turned(*resultsCase.rays), speed, speed * 0.05f) << resultsCase.name;

    Shown<LevelCompletedDialog_Full>()->Hide(true);
    engine->RunFrames(2);
    ChestsDialog& chests = Open<ChestsDialog>();
    ChestButton& chest = *chests.chestButtons[0];
    // Clicked so that the rays in the chest's own glow are live as well as those of the skin
    // panel.
    chest.OnButtonClick();
    SceneObject* rays[] = {&At(chests.Object(), {"SkinPanel", "Rays"}),
                           &At(chest.Object(), {"Glow", "Rays"})};
    for (SceneObject* r : rays) {
        SCOPED_TRACE(r->GetTransform().Parent()->Object().Name());
        ASSERT_TRUE(r->LiveInTree());
        const float z = r->Find<GlowRotator>()->speed.z;
        // Rules out rays that stand still: with a speed of 0 the comparison below would pass with
        // nothing turning. The sign may be either here, so the tolerance uses the absolute value.
        EXPECT_GT(std::fabs(z), 20);
        EXPECT_NEAR(turned(*r), z, std::fabs(z) * 0.05f);
    }
}

TEST_F(Decorations, TextsWobbleAroundTheirSize) {
    SceneObject& hint = At(Hud(), {"BeforeBattleUI", "Hint"});
    ChestsDialog& chests = Open<ChestsDialog>();
    SceneObject& title = At(chests.Object(), {"Title"});
    for (SceneObject* o : {&hint, &title}) {
        SCOPED_TRACE(o->Name());
        ASSERT_TRUE(o->LiveInTree());
        // Lows start far above and highs below any expected scale, so the first frame sets all
        // four. The axes are kept apart because they swing by different amounts.
        float lowX = 9, highX = 0, lowY = 9, highY = 0;
        Watch(2, [&] {
            const Vec3 s = o->GetTransform().LocalScale();
            lowX = std::min(lowX, s.x), highX = std::max(highX, s.x);
            lowY = std::min(lowY, s.y), highY = std::max(highY, s.y);
        });
        // The warp curves swing 0.06 and 0.05 either side of the size.
        EXPECT_NEAR(highX, 1.06f, 0.01f);
        EXPECT_NEAR(lowX, 0.94f, 0.01f);
        EXPECT_NEAR(highY, 1.05f, 0.01f);
        EXPECT_NEAR(lowY, 0.95f, 0.01f);
    }
}

TEST_F(Decorations, TheGiftEntersWithItsAnimation) {
    LevelCompletedDialog_Full& d = WinTheLevelAfter(4);
    ASSERT_TRUE(d.SkinUnlocked);
    ClaimAt(d, [](float x) { return x > 300; });
    ASSERT_TRUE(RunUntil([&] { return d.wrapperPhase2->LiveSelf(); }));
    RunSeconds(2.5);
    SceneObject& gift = *d.giftUnlockedWrapper;
    SceneObject& circle = At(gift, {"Circle"});
    SceneObject& helmet = d.giftSkinImage->Object();
    const Image& light = *At(gift, {"Light"}).Find<Image>();
    // Read before the tap, so that the 0.8 at the end is shown to come from the entrance.
    EXPECT_EQ(light.Color().a, 0);
    Tap(d.Object(), "ContinueButton");
    ASSERT_TRUE(gift.LiveSelf());
    // Taken once the tap is done, so times below count from here and not from the press itself.
    // That is why the limits stop short of the events they guard, such as 0.75 for a helmet due at
    // 0.8 s.
    const double start = Time::GameTimePrecise();
    float turned = 0, last = Z(circle), circleAtHalf = -1, helmetBefore = 0, helmetAfter = 0;
    Watch(1.3, [&] {
        const double t = Time::GameTimePrecise() - start;
        float dz = Z(circle) - last;
        // Undoes the wrap at 180 degrees, so that a whole turn adds up to 360 instead of returning
        // to 0.
        dz += dz > 180 ? -360 : dz < -180 ? 360 : 0;
        turned += dz;
        last = Z(circle);
        // Overwritten on each frame until 0.35 s, so it ends as the last scale before that; the -1
        // it starts with would fail the check if no frame fell in time.
        if (t < 0.35) circleAtHalf = circle.GetTransform().LocalScale().x;
        // The maximum is kept, so even one early frame with a visible helmet fails the test, while
        // helmetAfter simply ends as the last frame's scale.
        if (t < 0.75) helmetBefore = std::max(helmetBefore, helmet.GetTransform().LocalScale().x);
        helmetAfter = helmet.GetTransform().LocalScale().x;
    });
    // The wide margin takes in the steady rotation that goes on beside the entrance turn.
    EXPECT_NEAR(turned, -360, 45) << "the rays turn in by a whole turn (and go on turning)";
    EXPECT_GT(circleAtHalf, 0.3f) << "growing";
    EXPECT_NEAR(circle.GetTransform().LocalScale().x, 1, 0.02f);
    EXPECT_EQ(helmetBefore, 0) << "the helmet waits 0.8 s";
    EXPECT_NEAR(helmetAfter, 1, 1e-3f) << "then pops out";
    EXPECT_NEAR(light.Color().a, 0.8f, 1e-3f);
}

TEST_F(Decorations, DialogPanelsScaleWithTheScreensShape) {
    const struct {
        int w, h;
        float scale;
    } screens[] = {{1080, 1920, 1},
                   {1080, 2340, UiBuild::TALL_PHONE_PANEL_SCALE},
                   {1080, 2400, UiBuild::TALL_PHONE_PANEL_SCALE},
                   {1536, 2048, 1}};
    for (const auto& sc : screens) {
        SCOPED_TRACE(std::to_string(sc.w) + "x" + std::to_string(sc.h));
        // The screen's shape is read once, as the main scene starts, as on a device.
        Screen::SetSize(sc.w, sc.h);
        // Reopened for every size, after SetSize, or the panels would keep the scale of the screen
        // before. The new scene needs its levels set again.
        ASSERT_TRUE(engine->Scenes().OpenSceneNow(kMainSceneName));
        LevelMgr::Instance->SetLevels({&first, &second});
        Loaded();
        BaseDialog* dialogs[] = {DialogMgr::Instance->Create<LevelCompletedDialog_Full>(),
                                 DialogMgr::Instance->Create<LevelFailedDialog>(),
                                 DialogMgr::Instance->Create<SettingsDialog>()};
        for (BaseDialog* d : dialogs) {
            ASSERT_NE(d, nullptr);
            // These two are initialised by their own type because their Initialize isn't reached
            // through BaseDialog here; the failed dialog is shown as it is.
            if (auto* full = dynamic_cast<LevelCompletedDialog_Full*>(d)) full->Initialize(40, false, 0);
            if (auto* s = dynamic_cast<SettingsDialog*>(d)) s->Initialize();
            d->RequestShow();
            RunSeconds(1);
            auto& panel = static_cast<RectTransform&>(At(d->Object(), {"Panel"}).GetTransform());
            EXPECT_FLOAT_EQ(panel.LocalScale().x, sc.scale) << d->Object().Name();
            // Drawn at that size: the panel's width on screen over its authored width.
            const float canvasScale = d->thisRectTransform()->RootCanvas()->ScaleFactor();
            // The width on screen is the authored width times the panel's scale times the canvas
            // scale. Dividing by the canvas scale and the authored width leaves the panel's scale
            // alone, which proves that no parent scales it a second time.
            EXPECT_NEAR(panel.ScreenRect().size.x / canvasScale / panel.LocalRect().size.x, sc.scale, 1e-3f);
            d->Hide(true);
            engine->RunFrames(1);
        }
    }
    Screen::ResetForTest();
}

}  // namespace

namespace {

// Every text of a shown screen that has words: laid out without overflowing its rect, and all of
// its letters inside the screen. Returns how many texts were looked at.
int ExpectTextsInsideTheScreen(Scene& scene, const char* screen) {
    int seen = 0;
    scene.Each<Text>([&](Text& text) {
        // Leaves out only this text; the walk goes on with the next. Hidden, empty and fully
        // transparent texts can't be seen, so their layout doesn't matter.
        if (!text.Object().LiveInTree() || text.GetText().empty() || text.DrawnAlpha() <= 0) return;
        const RectTransform* rect = text.Rect();
        if (rect == nullptr || rect->RootCanvas() == nullptr) return;
        const UiRect canvas = rect->RootCanvas()->Rect()->CanvasRect();
        const TextLayout& layout = text.Layout();
        // Counted so that callers can demand a minimum; otherwise a screen with no texts at all
        // would pass.
        ++seen;
        EXPECT_FALSE(layout.overflows)
            << screen << ": \"" << text.GetText() << "\" (" << text.Object().Name() << ") overflows its rect";
        for (const GlyphQuad& g : layout.glyphs) {
            // Each letter is tested on its own, in canvas units, with half a unit allowed on every
            // side for rounding.
            const bool inside = g.rect.min.x >= canvas.min.x - 0.5f && g.rect.min.y >= canvas.min.y - 0.5f &&
                                g.rect.Max().x <= canvas.Max().x + 0.5f &&
                                g.rect.Max().y <= canvas.Max().y + 0.5f;
            if (!inside) {
                ADD_FAILURE() << screen << ": \"" << text.GetText() << "\" leaves the screen";
                // One letter outside is enough, so a long text reports a single failure.
                break;
            }
        }
    });
    return seen;
}

}  // namespace

// The words of every screen fit: the HUD before the level and each dialog once it has come in.
TEST_F(Decorations, EveryScreensWordsFitInsideTheScreen) {
    Scene& scene = engine->Scenes().Active();
    EXPECT_GT(ExpectTextsInsideTheScreen(scene, "before the level"), 5);
    const auto check = [&](BaseDialog& d) {
        EXPECT_GT(ExpectTextsInsideTheScreen(scene, d.Object().Name().c_str()), 1);
        // Put away before the next dialog opens, so that its words are not counted for that one.
        d.Hide(true);
        RunSeconds(0.5);
    };
    check(Open<ChestsDialog>());
    check(Open<ShopDialog>());
    check(Open<SettingsDialog>());
    check(Open<LevelFailedDialog>());
    WinTheLevelAfter(4);
    // The results come in by stages, so they get longer than a dialog's usual second.
    RunSeconds(5);
    EXPECT_GT(ExpectTextsInsideTheScreen(scene, "the results"), 5);
}

// The shop shows which page is in view: one dot per page, the current one lit.
TEST_F(Decorations, TheShopsDotsFollowItsPages) {
    ShopDialog& shop = Open<ShopDialog>();
    PageDots* dots = Find(shop.Object(), "PageDots")->Find<PageDots>();
    ASSERT_NE(dots, nullptr);
    // Fatal on purpose: the loops below match dot i to page i, which means nothing when the counts
    // differ.
    ASSERT_EQ(dots->dots.size(), static_cast<size_t>(shop.pager->PageCount()));
    // Going to page 1 and back to 0 checks that a dot is lit on arrival and dimmed again on
    // leaving.
    for (const int page : {1, 0}) {
        shop.pager->GoToPage(page);
        RunSeconds(1);
        for (size_t i = 0; i < dots->dots.size(); ++i)
            EXPECT_EQ(dots->dots[i]->Color(), static_cast<int>(i) == page ? dots->lit : dots->dim)
                << "page " << page << ", dot " << i;
    }
}
