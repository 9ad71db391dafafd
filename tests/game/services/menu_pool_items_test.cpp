// The menu pool's items on a HUD canvas: the floating text of a balloon pickup rises, grows and
// fades from where its spawner placed it and goes back to the pool after its life; the gem icon
// flies from its placement to the gem counter and goes back when it lands.

#include <gtest/gtest.h>

#include "content/pool_templates.h"
#include "game/services/menu_pool.h"
#include "game/services/menu_pool_items.h"
#include "game/services/services_fixture.h"
#include "platform/device/screen.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace {

// UIMgr's stand-in: a main canvas with a gem counter icon 100 units below its top-right corner.
class FakeHud : public Component, public MenuPoolTargets {
  public:
    void OnCreate() override { InterfaceHook<MenuPoolTargets>::Install(*this, *this); }
    Canvas* HudCanvas() const override { return canvas; }
    RectTransform* GemCounterRect() const override { return counter; }
    Canvas* canvas = nullptr;
    RectTransform* counter = nullptr;
};

class MenuPoolItemsTest : public ServicesTest {
  protected:
    MenuPoolItemsTest() {
        Screen::ResetForTest();
        RegisterPoolTemplates();
    }
    ~MenuPoolItemsTest() override { Screen::ResetForTest(); }

    void MakeHud() {
        SceneObject& obj = ActiveScene().CreateObject("MainCanvas");
        obj.UseTransform<RectTransform>();
        FakeHud& hud = obj.Attach<FakeHud>();
        hud.canvas = &obj.Attach<Canvas>();
        SceneObject& icon = ActiveScene().CreateObject("GemCountImage", &obj.GetTransform());
        RectTransform& rect = icon.UseTransform<RectTransform>();
        rect.SetAnchors({1, 1}, {1, 1});
        rect.SetSizeDelta({80, 80});
        rect.SetAnchoredPosition({-100, -100});
        icon.Attach<Image>();
        hud.counter = &rect;
        counter = &rect;
        canvas = hud.canvas;
    }
    MenuPool& Pool() {
        if (!MenuPool::Instance) ActiveScene().CreateObject("MenuPool").Attach<MenuPool>();
        return *MenuPool::Instance;
    }
    // Spawns and places at a screen point as the pickups do.
    SceneObject& SpawnAt(std::string_view name, Vec2 screen) {
        Ref<SceneObject> obj = Pool().Spawn(name);
        EXPECT_TRUE(obj);
        obj->GetTransform().SetPosition({screen.x, screen.y, 12});
        return *obj;
    }
    static RectTransform& RectOf(SceneObject& obj) {
        return dynamic_cast<RectTransform&>(obj.GetTransform());
    }
    void RunSeconds(double seconds) {
        const double until = Time::GameTimePrecise() + seconds;
        engine->RunUntil([&] { return Time::GameTimePrecise() >= until - 1e-9; }, 100000);
    }

    Canvas* canvas = nullptr;
    RectTransform* counter = nullptr;
};

TEST_F(MenuPoolItemsTest, TheFloatingTextRisesGrowsAndFadesFromItsPlacementThenGoesBack) {
    MakeHud();
    SceneObject& text = SpawnAt("CollectTextPool", {300, 700});
    EXPECT_EQ(&text.GetTransform().Parent()->Object(), &canvas->Object()) << "moved under the HUD canvas";
    RectTransform& rect = RectOf(text);
    Text& label = *text.Find<Text>();

    engine->RunFrames(1);
    EXPECT_NEAR(rect.AnchoredPosition().x, 300, 1e-3);
    EXPECT_NEAR(rect.AnchoredPosition().y, 700, 40) << "the rise starts at the placement";
    RunSeconds(0.7);
    EXPECT_NEAR(rect.AnchoredPosition().x, 300, 1e-3);
    EXPECT_NEAR(rect.AnchoredPosition().y, 700 + CollectTextPool::RISE, 1e-2);
    EXPECT_NEAR(rect.LocalScale().x, CollectTextPool::GROW_SCALE, 1e-4);
    EXPECT_NEAR(label.Alpha(), 0, 1e-4);

    const float lifeTime = text.Find<CollectTextPool>()->LifeTime;
    RunSeconds(lifeTime - 0.7 + 0.05);
    EXPECT_FALSE(text.LiveSelf());
    EXPECT_EQ(&text.GetTransform().Parent()->Object(), &MenuPool::Instance->Object())
        << "waits under the pool";

    // Handed out again it starts over: full alpha, no growth, a rise from the new placement.
    SceneObject& again = SpawnAt("CollectTextPool", {500, 200});
    EXPECT_EQ(&again, &text) << "the earliest-made waiting copy";
    EXPECT_EQ(label.Alpha(), 1);
    EXPECT_EQ(rect.LocalScale().x, 1);
    RunSeconds(0.7);
    EXPECT_NEAR(rect.AnchoredPosition().y, 200 + CollectTextPool::RISE, 1e-2);
}

TEST_F(MenuPoolItemsTest, APlacementOnASmallerScreenLandsAtTheSamePlaceOfTheCanvas) {
    Screen::SetSize(540, 960);  // half the reference: a canvas unit is half a pixel
    MakeHud();
    SceneObject& text = SpawnAt("CollectTextPool", {270, 480});
    engine->RunFrames(1);
    EXPECT_NEAR(RectOf(text).AnchoredPosition().x, 540, 1e-3);
    EXPECT_NEAR(RectOf(text).AnchoredPosition().y, 960, 40);
}

TEST_F(MenuPoolItemsTest, TheGemIconFliesToWhereTheCounterWasAtTheSpawnAndGoesBackOnLanding) {
    MakeHud();
    const UiRect target = counter->CanvasRect();
    SceneObject& gem = SpawnAt("GemCollectPool", {200, 300});
    RectTransform& rect = RectOf(gem);
    EXPECT_FLOAT_EQ(rect.LocalScale().x, GemCollectPool::FLIGHT_SCALE);
    counter->SetAnchoredPosition({-500, -500});  // moves after the spawn: the flight keeps its end

    engine->RunFrames(1);
    EXPECT_GT(rect.AnchoredPosition().x, 200) << "starts from the placement, towards the counter";
    EXPECT_LT(rect.AnchoredPosition().x, 300) << "starts from the placement, towards the counter";
    RunSeconds(GemCollectPool::FLIGHT_DURATION - 0.1);
    ASSERT_TRUE(gem.LiveSelf()) << "still flying";
    RunSeconds(0.15);
    EXPECT_FALSE(gem.LiveSelf()) << "back in the pool once it landed";
    EXPECT_NEAR(rect.AnchoredPosition().x, target.Center().x, 1e-2);
    EXPECT_NEAR(rect.AnchoredPosition().y, target.Center().y, 1e-2);
}

TEST_F(MenuPoolItemsTest, WithoutAHudBothItemsStillGoBackToThePool) {
    SceneObject& text = SpawnAt("CollectTextPool", {10, 10});
    SceneObject& gem = SpawnAt("GemCollectPool", {10, 10});
    EXPECT_EQ(text.GetTransform().Parent(), nullptr);
    RunSeconds(1.0);
    EXPECT_FALSE(text.LiveSelf());
    EXPECT_FALSE(gem.LiveSelf());
    EXPECT_NEAR(RectOf(gem).AnchoredPosition().x, 10, 1e-3) << "no counter: the icon stays where it was put";
}

}  // namespace
