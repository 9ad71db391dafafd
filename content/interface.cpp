/*
 * Builds the game's 2D interface in code: three canvases stacked by sort order, and two dialogs
 * kept as templates. A builder creates the widgets of one area and then stores them in the fields
 * of the component that drives them, so UIMgr, DialogMgr and the dialogs work on what was wired
 * here and need not search by name. Control comes back through callbacks, which look up their
 * target when they fire and do nothing if it is gone. Several widgets share one place on purpose,
 * so which of them is live matters as much as where they stand.
 */
#include "content/interface.h"

#include <iterator>
#include <string>

#include "content/confetti_burst.h"
#include "content/look/startup_title.h"
#include "content/ui_builders.h"
#include "content/ui_style.h"
#include "game/screens/hud.h"
#include "game/screens/level_completed_dialog.h"
#include "game/screens/level_failed_dialog.h"
#include "game/services/game_settings.h"
#include "game/ui/buttons.h"
#include "game/ui/dialog_mgr.h"
#include "game/ui/overlays.h"
#include "game/ui/ui_animations.h"
#include "platform/effects/particle_effect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"
#include "platform/ui/camera_window.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

using namespace UiBuild;

namespace {

// The interface's palette (content/ui_style.h).
constexpr Rgba kWhite{1, 1, 1, 1};
constexpr Rgba kInk = UiStyle::INK;
constexpr Rgba kShade = UiStyle::HUD_PILL;
constexpr Rgba kGreen = UiStyle::CONFIRM;
constexpr Rgba kBlue = UiStyle::SECOND;
constexpr Rgba kOrange = UiStyle::REWARD;
constexpr Rgba kGrey = UiStyle::IDLE;
constexpr Rgba kGold = UiStyle::GOLD;

// A canvas with a higher sortOrder lies over those with lower ones. BuildInterface uses steps of
// ten, which leaves room to slip another canvas in between.
Canvas& MakeCanvas(Scene& scene, const std::string& name, int sortOrder) {
    SceneObject& o = scene.CreateObject(name);
    o.UseTransform<RectTransform>();
    Canvas& c = o.Attach<Canvas>();
    c.SetSortOrder(sortOrder);
    return c;
}

// Goes from a component to the transform of the object it sits on, which is what the widget
// helpers take as a parent.
template <class C>
Transform* Tr(C& c) {
    return &c.Object().GetTransform();
}

// A gem icon and a number on a dark pill.
Text& GemCounter(Scene& s, Transform* parent, const std::string& name, const Place& place, Image** iconOut) {
    // The function returns the number, not the pill. Callers that need the pill itself take the
    // parent of the returned text, so the text has to stay a direct child of it.
    Image& pill = Picture(s, parent, name, "button_rounded", kShade, place);
    Image& icon = Picture(s, Tr(pill), "Gem", "gem", kWhite, Anchored({0, 0.5f}, {60, 0}, {90, 90}));
    // iconOut may be null when the caller has no use for the icon.
    if (iconOut) *iconOut = &icon;
    // The icon takes the left end of the pill, so the number gets a narrower rect shifted to the
    // right, clear of it.
    Text& value = Label(s, Tr(pill), "Value", "0", 64, kWhite, Place{{0, 0}, {1, 1}, {-130, -10}, {50, 0}},
                        TextAlign::Center);
    UiStyle::OverScene(value);
    return value;
}

// Fills two full-screen groups, one for before the level and one for during it, and gives both to
// ui. Both are left hidden at the end, so nothing of the HUD is seen until one of them is switched
// on. The canvas must already carry ui, whose fields are written throughout.
void BuildHud(Scene& s, UIMgr& ui, Canvas& canvas) {
    Transform* root = Tr(canvas);

    // Before the level: the balance, the level strip, the hint and the press area.
    RectTransform& before = Rect(s, root, "BeforeBattleUI", Fill());
    ui.beforeBattleUI = &before.Object();
    // The press area covers the middle of the screen and begins the level on the first touch,
    // which then goes on as the drag that steers.
    Image& press = Picture(s, &before, "DragToMove", "", {1, 1, 1, 0},
                           Place{{0, 0.12f}, {1, 0.72f}, {0, 0}, {0, 0}}, true);
    // Listens for the press going down and not for a click, because a click is complete only on
    // release and the drag would be over by then. The picture has zero alpha and is there just to
    // take the touch.
    press.Object().Attach<ButtonBaseEventTrigger>().Add(PointerKind::Down, [ref = Ref<UIMgr>(ui)] {
        if (UIMgr* u = ref.Get()) u->OnDragToMoveClick();
    });
    Text& hint = Label(s, &before, "Hint", "Hold and drag to fly", 72, kWhite,
                       Anchored({0.5f, 0.22f}, {0, 0}, {900, 110}));
    UiStyle::OverScene(hint);
    // The two times differ, so the sideways and upward motions drift out of step and the hint does
    // not slide along one line.
    FloatingWarpAnimation& wobble = hint.Object().Attach<FloatingWarpAnimation>();
    wobble.timeX = 1.6f;
    wobble.timeY = 1.3f;
    Image& arrow =
        Picture(s, &before, "DragToMoveArrow", "arrow", kWhite, Anchored({0.5f, 0.3f}, {260, 0}, {150, 150}));
    ui.dragToMoveArrow = &arrow.Object();

    Image* balanceIcon = nullptr;
    Text& balance =
        GemCounter(s, &before, "CurrencyMainPanel", Anchored({1, 1}, {-200, -110}, {340, 120}), &balanceIcon);
    // The panel component belongs on the pill, which is reached as the parent of the number that
    // GemCounter returned.
    balance.Object().GetTransform().Parent()->Object().Attach<CurrencyMainPanel>().text = &balance;

    RectTransform& strip = Rect(s, &before, "ProgressionPanel", Anchored({0.5f, 1}, {0, -330}, {800, 140}));
    ProgressionPanel& progression = strip.Object().Attach<ProgressionPanel>();
    progression.levelNumber =
        &Label(s, &strip, "LevelNumber", "Level 1", 80, kWhite, Anchored({0.5f, 1}, {0, 60}, {700, 110}));
    UiStyle::OverScene(*progression.levelNumber.Get());
    // Five squares with their centres 160 apart: x runs -320, -160, 0, 160, 320. At 130 wide they
    // leave gaps of 30 and fit the 800 of the strip.
    for (int i = 0; i < 5; ++i) {
        Image& square = Picture(s, &strip, "Entry" + std::to_string(i), "button_rounded", kGrey,
                                At({-320.0f + 160.0f * static_cast<float>(i), -30}, {130, 110}));
        ProgressionPanelEntry& entry = square.Object().Attach<ProgressionPanelEntry>();
        // The entry holds the parts it may change: the square, the number, and the key and skull
        // lying over it. The numbers 1 to 5 are only the starting text.
        entry.square = &square;
        entry.levelText = &Label(s, Tr(square), "Number", std::to_string(i + 1), 56, kWhite, Fill());
        UiStyle::OverScene(*entry.levelText.Get());
        Image& key = Picture(s, Tr(square), "Key", "key", kWhite, At({0, 0}, {80, 80}));
        entry.key = &key.Object();
        Image& skull = Picture(s, Tr(square), "Skull", "skull", kWhite, At({0, 0}, {80, 80}));
        entry.skull = &skull.Object();
        // The skull shares its place with the key, so it starts hidden.
        skull.Object().SetLive(false);
    }

    // Between levels: the shop at the bottom, the settings at the top left, both clear of the
    // press area.
    UiBuild::Button(s, &before, "ShopButton", "Shop", kGreen, Anchored({0.5f, 0}, {0, 120}, {460, 170}),
                    [ref = Ref<UIMgr>(ui)] {
                        if (UIMgr* u = ref.Get()) u->ShopButtonClicked();
                    });
    ButtonBase& settings = UiBuild::Button(s, &before, "SettingsButton", "", kShade,
                                           Anchored({0, 1}, {130, -110}, {150, 150}), [] {
                                               // The settings service is looked up at the moment of
                                               // the press, so it may be created after the
                                               // interface; without one the press does nothing.
                                               if (GameSettings* g = GameSettings::Instance.Get())
                                                   g->OpenSettingsDialog();
                                           });
    Picture(s, Tr(settings), "Icon", "settings", kWhite, At({0, 0}, {110, 110}));

    // During the level: the gems of the run and the keys held.
    RectTransform& during = Rect(s, root, "DuringBattleUI", Fill());
    ui.duringBattleUI = &during.Object();
    Image* gemIcon = nullptr;
    ui.currencyDuringGameText =
        &GemCounter(s, &during, "GemCounter", Anchored({1, 1}, {-200, -110}, {340, 120}), &gemIcon);
    ui.GemCountImage = gemIcon;
    // The balloons held, large in the middle of the row: it pops as gates and poles change it.
    Image& balloonPill = Picture(s, &during, "BalloonCount", "button_rounded", kShade,
                                 Anchored({0.5f, 1}, {0, -110}, {300, 120}));
    // Put together by hand because GemCounter has a fixed gem icon and smaller digits.
    Picture(s, Tr(balloonPill), "Balloon", "balloon", kWhite, Anchored({0, 0.5f}, {62, 0}, {110, 110}));
    BalloonCountPanel& balloonCount = balloonPill.Object().Attach<BalloonCountPanel>();
    balloonCount.text = &Label(s, Tr(balloonPill), "Value", "0", 88, kWhite,
                               Place{{0, 0}, {1, 1}, {-120, -10}, {52, 0}}, TextAlign::Center);
    UiStyle::OverScene(*balloonCount.text.Get());
    RectTransform& keys = Rect(s, &during, "KeyPanel", Anchored({0, 1}, {200, -110}, {320, 120}));
    Picture(s, &keys, "Back", "button_rounded", kShade, Fill());
    KeyPanel& keyPanel = keys.Object().Attach<KeyPanel>();
    // The icons are added from left to right, at x -95, 0 and 95, so the index in keys is also the
    // place in the row.
    for (int i = 0; i < 3; ++i)
        keyPanel.keys.push_back(&Picture(s, &keys, "Key" + std::to_string(i), "key", kGold,
                                         At({-95.0f + 95.0f * static_cast<float>(i), 0}, {90, 90})));
    SceneObject& sparks = s.CreateObject("Sparks", &keys);
    sparks.UseTransform<RectTransform>();
    // Held by reference, so the lines below change the effect's own settings; a copy would leave
    // the effect as it was.
    ParticleSettings& burst = sparks.Attach<ParticleEffect>().Settings();
    // Not looping, not started when ready and with no steady rate, the effect stays quiet until it
    // is told to emit. KeyPanel receives it as ps for that.
    burst.looping = false;
    burst.playOnReady = false;
    burst.rate = 0;
    keyPanel.ps = sparks.Find<ParticleEffect>();
    ui.duringBattleKeyPanel = &keyPanel;
    during.Object().SetLive(false);
    // Nothing shows until the first level has loaded: a press before it would begin no level.
    before.Object().SetLive(false);
}

// The backdrop starts fully transparent and covers the whole canvas. DialogMgr sits on the canvas
// object itself and is given both, the canvas to put dialogs on and the backdrop that goes with
// them.
void BuildDialogLayer(Scene& s, Canvas& canvas) {
    Image& bg = Picture(s, Tr(canvas), "DialogBackground", "", {0, 0, 0, 0}, Fill());
    bg.Object().Attach<ButtonBaseEventTrigger>();
    DialogBackground& background = bg.Object().Attach<DialogBackground>();
    background.background = &bg;
    DialogMgr& mgr = canvas.Object().Attach<DialogMgr>();
    mgr.currentCanvas = &canvas;
    mgr.dialogBackground = &background;
}

// Builds the load cover and the screen message on the topmost canvas. Whatever is live and takes
// touches here would stand in the way of the HUD and the dialogs below, which is why the cover
// starts switched off in every respect.
void BuildOverlays(Scene& s, Canvas& canvas) {
    Image& cover = Picture(s, Tr(canvas), "LoadTransition", "", {0.53f, 0.8f, 0.98f, 1}, Fill(), true);
    CanvasGroup& group = cover.Object().Attach<CanvasGroup>();
    // Transparent, not interactable and letting touches through: even when the object is made
    // live, the cover does not block the game until its group is changed.
    group.SetAlpha(0);
    group.SetInteractable(false);
    group.SetBlocksTouches(false);
    BuildSkyCard(s, cover.Object().GetTransform());
    cover.Object().SetLive(false);
    // The transition sits on the canvas object and not on the cover, because the cover is switched
    // off just above and the component has to stay live to bring it back.
    canvas.Object().Attach<ScreenLoadTransition>().canvasGroup = &group;

    // Anchored to the bottom left corner, so 540 and 960 are measured from there and not from the
    // middle of the screen. The text is empty until a message is set.
    Text& message =
        Label(s, Tr(canvas), "ScreenText", "", 72, kWhite, Anchored({0, 0}, {540, 960}, {1000, 200}));
    UiStyle::OverScene(message);
    message.Object().Attach<ScreenTextAnimation>().messageText = &message;
}

// The dialogs. Every root is stretched over the dialog canvas and carries a canvas group.
RectTransform& DialogRoot(Scene& s, const std::string& name) {
    // Made without a parent: a template's builder hands back a free root, and its place under a
    // canvas is settled when the dialog is opened. The canvas group lets the whole dialog be faded
    // or blocked as one.
    RectTransform& root = Rect(s, nullptr, name, Fill());
    root.Object().Attach<CanvasGroup>();
    return root;
}

// Wraps a dialog method without arguments as a button callback. The callback keeps a Ref instead
// of a plain pointer, so a press that arrives after the dialog is gone is dropped and does not
// reach a dead object.
template <class D>
std::function<void()> Call(D& dialog, void (D::*method)()) {
    return [ref = Ref<D>(dialog), method] {
        if (D* d = ref.Get()) (d->*method)();
    };
}

// A decline link whose label fades in late (to 0.7): whatever body it has shows as the label
// does, never before it.
void AppearsWithItsLabel(ButtonBase& button, Text& label) {
    // Call this once the button is complete: gobToScale must exist and carry an Image, since its
    // colour is read below without a check.
    FollowAlpha& body = button.gobToScale->Attach<FollowAlpha>();
    body.leader = &label;
    body.leaderFullAlpha = 0.7f;
    // The body's present alpha is taken as its full value, so the button's own styling decides how
    // strong it ends up. It has to be read before any fading starts.
    body.fullAlpha = button.gobToScale->Find<Image>()->Color().a;
}

Image& DialogPanel(Scene& s, Transform* parent, const Place& place) {
    return Panel(s, parent, "Panel", place, UiStyle::PANEL, UiStyle::PANEL_RIM);
}

// The dialog component gets no widget references here; its one link to the layout is the button's
// callback. Title, skull and button are children of the panel, so what FitToScreenShape does to
// the panel carries over to them.
SceneObject& BuildLevelFailed(Scene& s) {
    RectTransform& root = DialogRoot(s, "LevelFailedDialog");
    LevelFailedDialog& dialog = root.Object().Attach<LevelFailedDialog>();
    Image& panel = DialogPanel(s, &root, At({0, 0}, {900, 900}));
    FitToScreenShape(panel.Object());
    Label(s, Tr(panel), "Title", "Level failed", 96, UiStyle::TITLE,
          Anchored({0.5f, 1}, {0, -130}, {800, 140}));
    Picture(s, Tr(panel), "Skull", "skull", kInk, At({0, 60}, {260, 260}));
    UiBuild::Button(s, Tr(panel), "ContinueButton", "Try again", kOrange,
                    Anchored({0.5f, 0}, {0, 170}, {640, 180}),
                    Call(dialog, &LevelFailedDialog::ContinueClicked));
    return root.Object();
}

// Builds both phases in full, at the same place in one panel, and hands the dialog a wrapper for
// each so that it can switch between them. The balance counters hang from the root. Nearly
// everything made here is also stored in a field of the dialog, so a widget that is removed or
// renamed needs its field looked at too.
SceneObject& BuildLevelCompleted(Scene& s) {
    using D = LevelCompletedDialog_Full;
    RectTransform& root = DialogRoot(s, "LevelCompletedDialog_Full");
    D& d = root.Object().Attach<D>();
    // The panel ends a margin below its lowest element (the declines); the phases keep the
    // places they had on the taller panel, whose middle lay kPhaseDrop lower.
    constexpr float kPhaseDrop = -90;
    // With kPhaseDrop at -90 the centre is at y 50 and the height is 1320. The top edge stays at
    // 50 + 660 = 710, where a panel 1500 high centred at -40 had it, while the bottom edge rises
    // from -790 to -610. The phases sit 90 below the new centre, back at -40.
    Image& panel = DialogPanel(s, &root, At({0, -40 - kPhaseDrop}, {960, 1500 + 2 * kPhaseDrop}));
    FitToScreenShape(panel.Object());
    Transform* p = Tr(panel);
    Label(s, p, "Title", "Level complete!", 100, UiStyle::TITLE, Anchored({0.5f, 1}, {0, -120}, {860, 150}));

    // The balance panels that pop in while the gems are credited.
    Image* upperIcon = nullptr;
    // Children of the root and not of the panel, so they keep to the top of the screen whatever
    // the panel's size. The second hangs 150 below the first; at 130 high, the two leave a gap of
    // 20.
    d.currencyMainUpperValue = &GemCounter(s, &root, "CurrencyMainUpperPanel",
                                           Anchored({0.5f, 1}, {0, -110}, {420, 130}), &upperIcon);
    d.currencyMainUpperPanel = d.currencyMainUpperValue->Object().GetTransform().Parent()->Object();
    // The icon in the counter is the target of the gem animation, which is why GemCounter hands it
    // out.
    d.currencyMainAnimationTarget = &upperIcon->Object();
    Image* secondIcon = nullptr;
    d.currencySecondUpperValue = &GemCounter(s, &root, "CurrencySecondUpperPanel",
                                             Anchored({0.5f, 1}, {0, -260}, {420, 130}), &secondIcon);
    d.currencySecondUpperPanel = d.currencySecondUpperValue->Object().GetTransform().Parent()->Object();
    d.currencySecondAnimationTarget = &secondIcon->Object();

    // Phase 1: the gems earned, the multiplier arrow, claim and decline.
    RectTransform& phase1 = Rect(s, p, "WrapperPhase1", At({0, kPhaseDrop}, {960, 1500}));
    d.wrapperPhase1 = &phase1.Object();
    RectTransform& earned = Rect(s, &phase1, "Earned", At({0, 400}, {600, 160}));
    Rays(s, &earned, "Rays", {-170, 0}, 300, {1, 0.7f, 0.1f, 1}, 40);
    Picture(s, &earned, "Gem", "gem", kWhite, At({-170, 0}, {140, 140}));
    d.currencyMainEarnedText =
        &Label(s, &earned, "Value", "0", 110, kInk, At({80, 0}, {380, 150}), TextAlign::Left);
    UICoinsAnimation& coins =
        Rect(s, &earned, "Coins", At({-170, 0}, {10, 10})).Object().Attach<UICoinsAnimation>();
    // All fifty gems are made up front and hidden, stacked on the spot of the large gem picture,
    // so the animation has its pieces ready and creates none while it runs.
    for (int i = 0; i < 50; ++i) {
        Image& coin = Picture(s, Tr(coins), "Coin", "gem", kWhite, At({0, 0}, {70, 70}));
        coin.Object().SetLive(false);
        coins.coins.push_back(&coin.Object());
    }
    d.currencyMainAnimation = &coins;
    RectTransform& second = Rect(s, &phase1, "CurrencySecondWrapper", At({0, 260}, {600, 120}));
    d.currencySecondWrapper = &second.Object();
    RectTransform& secondInner = Rect(s, &second, "Inner", Fill());
    d.currencySecondInnerWrapper = &secondInner.Object();
    d.currencySecondEarnedText = &Label(s, &secondInner, "Value", "0", 80, kInk, Fill());
    d.currencySecondAnimation =
        &Rect(s, &secondInner, "Coins", At({0, 0}, {10, 10})).Object().Attach<UICoinsAnimation>();

    RectTransform& bar = Rect(s, &phase1, "Multipliers", At({0, 110}, {800, 220}));
    // On the track, one rounded segment per zone, split where the dialog's zones end (at 90, 185
    // and 280 from the middle), from red at x2 to green at x5.
    Image& zoneTrack = Picture(s, &bar, "Track", "button_rounded", UiStyle::TRACK, At({0, -30}, {800, 136}));
    struct Band {
        float from, to;
        Rgba color;
    };
    // The splits must agree with the zones the dialog uses to read the needle: moving one here
    // alone would show a colour that does not match the multiplier paid. The outer ends stop at
    // 392, 8 short of the track's half width of 400.
    const Band bandList[] = {{-392, -280, UiStyle::ZONE_X2}, {-280, -185, UiStyle::ZONE_X3},
                             {-185, -90, UiStyle::ZONE_X4},  {-90, 90, UiStyle::ZONE_X5},
                             {90, 185, UiStyle::ZONE_X4},    {185, 280, UiStyle::ZONE_X3},
                             {280, 392, UiStyle::ZONE_X2}};
    // Each segment is drawn 6 narrower than its band, 3 on each side. The band from -280 to -185
    // gets its centre at -232.5 and a width of 89, so it covers -277 to -188, and a gap of 6
    // remains before the next one, which starts at -182.
    for (const Band& b : bandList)
        Picture(s, Tr(zoneTrack), "Zone", "button_rounded", b.color,
                At({(b.from + b.to) / 2, 0}, {b.to - b.from - 6, 112}));
    // Ties a label to the dialog field that will hold it; field points into the dialog, so the
    // loop can fill seven members without naming them again.
    struct Zone {
        Ref<SceneObject>* field;
        float x;
        int m;
    };
    // The x values lie at or near the middle of the bands above and have to move with them.
    const Zone zones[] = {{&d.leftX2, -330, 2}, {&d.leftX3, -232, 3}, {&d.leftX4, -137, 4}, {&d.X5, 0, 5},
                          {&d.rightX4, 137, 4}, {&d.rightX3, 232, 3}, {&d.rightX2, 330, 2}};
    for (const Zone& z : zones) {
        // The name doubles as the text shown. x2, x3 and x4 each occur twice, so a search by name
        // could not tell left from right; the dialog's fields can.
        const std::string name = std::string("x").append(std::to_string(z.m));
        Text& label = Label(s, &bar, name, name, z.m == 5 ? 76 : 60, kWhite, At({z.x, -30}, {100, 100}));
        UiStyle::OverScene(label);
        *z.field = &label.Object();
    }
    // The needle stands across the bar where the dialog reads it (its x), its cap above it.
    RectTransform& needle = Rect(s, &bar, "Arrow", At({0, -10}, {40, 200}));
    // Later pictures lie over earlier ones, so each dark shape comes first and a smaller white one
    // follows: 26 against 12 leaves an outline of 7 on both sides of the needle. All four are
    // children of the arrow and move with its x.
    Picture(s, &needle, "Shadow", "", UiStyle::OUTLINE, At({0, -10}, {26, 176}));
    Picture(s, &needle, "Needle", "", kWhite, At({0, -10}, {12, 164}));
    Picture(s, &needle, "Cap", "circle", UiStyle::OUTLINE, At({0, 80}, {64, 64}));
    Picture(s, &needle, "CapFace", "circle", kWhite, At({0, 80}, {46, 46}));
    d.XCoinsArrow = &needle.Object();

    Text* claimLabel = nullptr;
    ButtonBase& claim = UiBuild::Button(s, &phase1, "ClaimButton", "Claim", kGreen, At({0, -170}, {680, 190}),
                                        Call(d, &D::XMoneyClicked), &claimLabel);
    d.buttonPhase1 = &claim;
    // The shine goes on the part of the button that scales, so it follows the button's press
    // motion.
    Shine(s, &claim.gobToScale->GetTransform(), {680, 190});
    RectTransform& amount = Rect(s, Tr(claim), "Amount", Anchored({1, 0.5f}, {-200, 0}, {200, 120}));
    d.XAmountText = &Label(s, &amount, "Value", "0", 60, kWhite, Fill(), TextAlign::Right);
    Picture(s, Tr(claim), "Gem", "gem", kWhite, Anchored({1, 0.5f}, {-60, 0}, {80, 80}));
    // Shifts the label to the left to make room for the amount and the gem on the right half. The
    // cast to a reference throws if the label has no RectTransform.
    dynamic_cast<RectTransform&>(claimLabel->Object().GetTransform()).SetAnchoredPosition({-90, 0});
    Text* noThanksLabel = nullptr;
    ButtonBase& noThanks =
        LinkButton(s, &phase1, "NoThanksButton", "No, thanks", UiStyle::LINK, At({0, -420}, {520, 150}),
                   Call(d, &D::NoThanksClicked), &noThanksLabel);
    d.noThanksButton = &noThanks;
    d.noThanksButtonText = noThanksLabel;
    AppearsWithItsLabel(noThanks, *noThanksLabel);
    // The elements that enter with an animation, from top to bottom. The decline link is left out
    // because it has its own late fade.
    d.animatedElements1 = {&earned.Object(), &bar.Object(), &claim.Object()};

    // Phase 2: the progress towards a free helmet, continue, and the gift view.
    RectTransform& phase2 = Rect(s, p, "WrapperPhase2", At({0, kPhaseDrop}, {960, 1500}));
    d.wrapperPhase2 = &phase2.Object();
    RectTransform& progress = Rect(s, &phase2, "GiftProgress", At({0, 260}, {800, 420}));
    d.giftProgressWrapper = &progress.Object();
    Label(s, &progress, "Caption", "Free helmet", 80, kInk, At({0, 150}, {760, 120}));
    // At 100 % the gift celebrates behind the bar: rays turn, a light swells, confetti spins,
    RectTransform& smokes = Rect(s, &progress, "GiftSmokes", At({0, 0}, {880, 220}));
    // The celebration is built before the slider, so it lies behind the bar. It hangs from one
    // object, so the dialog can show or hide all of it at once.
    Picture(s, &smokes, "Light", "glow", {1, 0.85f, 0.35f, 0.9f}, At({0, 0}, {900, 520}));
    Rays(s, &smokes, "Rays", {0, 0}, 760, {1, 0.8f, 0.3f, 0.9f}, 30);
    const Rgba confetti[] = {UiStyle::ZONE_X2, UiStyle::ZONE_X4, UiStyle::ZONE_X5, UiStyle::SECOND, kWhite};
    // Even pieces go to the left and odd ones to the right, each side turning its own way. Piece 5
    // is on the right at x 300 + 45 = 345 and y -150 + 115 = -35, spinning at 240; heights climb
    // evenly from -150 to 149.
    for (int i = 0; i < 14; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float x = side * (300.0f + 45.0f * static_cast<float>(i % 4));
        const float y = -150.0f + 23.0f * static_cast<float>(i);
        Image& bit = Picture(s, &smokes, "Confetti", "", confetti[i % 5], At({x, y}, {26, 16}));
        bit.Object().Attach<GlowRotator>().speed = {0, 0,
                                                          side * (140.0f + 20.0f * static_cast<float>(i))};
    }
    // and as it comes on a flash swells and a burst of confetti flies out from behind the bar.
    BuildConfettiBurst(s, smokes, 36, {std::begin(confetti), std::end(confetti)}, 640);
    d.giftSmokes = &smokes.Object();
    Image& track = Picture(s, &progress, "Slider", "button_rounded", UiStyle::TRACK, At({0, 0}, {760, 110}));
    Slider& slider = track.Object().Attach<Slider>();
    // The slider only displays progress, so the player must not be able to drag it.
    slider.SetInteractable(false);
    Image& fill = Picture(s, Tr(track), "Fill", "button_rounded", kBlue, Fill());
    // The slider sizes the fill through this rect. The percent label is made after the fill and
    // therefore stays readable on top of it.
    slider.SetFillRect(dynamic_cast<RectTransform*>(Tr(fill)));
    d.newSkinProgressSlider = &slider;
    d.newSkinProgressValueText = &Label(s, Tr(track), "Percent", "0%", 64, kWhite, Fill());
    UiStyle::OverScene(*d.newSkinProgressValueText.Get());
    Image& badge = Picture(s, &progress, "SkinUnlocked", "button_rounded", kGold, At({0, -130}, {420, 110}));
    Label(s, Tr(badge), "Text", "Unlocked!", 64, kWhite, Fill());
    badge.Object().Attach<FloatingWarpAnimation>().timeY = 0.8f;
    d.skinUnlockedWrapper1 = &badge.Object();

    // Takes the same place as the progress group above, so the two are meant to be seen in turn.
    RectTransform& gift = Rect(s, &phase2, "GiftUnlocked", At({0, 260}, {800, 520}));
    d.giftUnlockedWrapper = &gift.Object();
    Label(s, &gift, "Caption", "A new helmet!", 84, kInk, At({0, 200}, {760, 120}));
    // The gift enters each time it shows: a light behind the helmet fades in, rays turn in
    // around it and the helmet pops out of them.
    VideoAnimationPanel& entrance = gift.Object().Attach<VideoAnimationPanel>();
    entrance.playWhenShown = true;
    // Alpha starts at zero because the entrance fades the light in.
    entrance.bg = &Picture(s, &gift, "Light", "glow", {1, 0.9f, 0.5f, 0}, At({-200, 20}, {420, 420}));
    RectTransform& circle = Rect(s, &gift, "Circle", At({-200, 20}, {10, 10}));
    Rays(s, &circle, "Rays", {0, 0}, 420, {1, 0.7f, 0.1f, 1}, 35);
    entrance.circle = &circle.Object();
    d.giftSkinImage = &Picture(s, &gift, "Helmet", "helmet_00", kWhite, At({-200, 20}, {240, 240}));
    // The field is called button, but here it holds the helmet picture, the piece that pops out at
    // the end of the entrance.
    entrance.button = &d.giftSkinImage->Object();
    // Hidden until the gift is offered, so its entrance plays only then.
    gift.Object().SetLive(false);
    // Beside the helmet's picture the preview character dances in it (its own camera's view).
    d.previewWindow =
        &Rect(s, &gift, "PreviewWindow", At({170, 0}, {440, 280})).Object().Attach<CameraWindow>();
    Image& check =
        Picture(s, &gift, "AutoEquip", "button_rounded", kGrey, At({-230, -170}, {110, 110}), true);
    Toggle& toggle = check.Object().Attach<Toggle>();
    toggle.SetIndicator(&Picture(s, Tr(check), "Check", "circle", kGreen, At({0, 0}, {70, 70})));
    // Call covers only methods without arguments, and this one needs the new state of the toggle,
    // so the callback is written out with the same Ref check.
    toggle.OnToggled.Add(d, [ref = Ref<D>(d)](bool on) {
        if (D* dialog = ref.Get()) dialog->OnAutoEquipButtonClicked(on);
    });
    d.autoEquipToggle = &toggle;
    Label(s, &gift, "AutoEquipText", "Wear it at once", 60, kInk, At({70, -170}, {480, 110}),
          TextAlign::Left);

    // Continue and Collect have the same place and size, so only one of them should be live at a
    // time; the dialog holds both in order to choose.
    ButtonBase& cont = UiBuild::Button(s, &phase2, "ContinueButton", "Continue", kGreen,
                                       At({0, -170}, {680, 190}), Call(d, &D::ContinuePhase2Clicked));
    d.buttonPhase2 = &cont;
    ButtonBase& collect = UiBuild::Button(s, &phase2, "CollectGiftButton", "Collect", kGreen,
                                          At({0, -170}, {680, 190}), Call(d, &D::CollectGiftClicked));
    d.buttonCollectGift = &collect;
    Shine(s, &collect.gobToScale->GetTransform(), {680, 190});
    Text* giftNoThanksLabel = nullptr;
    ButtonBase& giftNoThanks =
        LinkButton(s, &phase2, "GiftNoThanksButton", "No, thanks", UiStyle::LINK, At({0, -420}, {520, 150}),
                   Call(d, &D::NoThanksGiftClicked), &giftNoThanksLabel);
    d.giftCollectNoThanksButton = &giftNoThanks;
    d.giftCollectNotThanksButtonText = giftNoThanksLabel;
    AppearsWithItsLabel(giftNoThanks, *giftNoThanksLabel);
    // Only the progress group and Continue enter with this list. The gift view has its own
    // entrance panel, and its decline link fades in by its label.
    d.animatedElements2 = {&progress.Object(), &cont.Object()};
    return root.Object();
}

}  // namespace

// UIMgr goes on the canvas before BuildHud runs, because BuildHud writes the widgets into its
// fields. The sort orders put dialogs over the HUD and the overlays over both, so the load cover
// can hide an open dialog.
void BuildInterface(Scene& scene) {
    Canvas& hud = MakeCanvas(scene, "MainCanvas", 0);
    UIMgr& ui = hud.Object().Attach<UIMgr>();
    ui.MainCanvas = &hud;
    BuildHud(scene, ui, hud);
    BuildDialogLayer(scene, MakeCanvas(scene, "DialogCanvas", 10));
    BuildOverlays(scene, MakeCanvas(scene, "OverlayCanvas", 20));
}

std::vector<std::shared_ptr<const Template>> LevelDialogTemplates() {
    // Made on the first call and kept for the rest of the run, so later calls return the same two
    // templates and not new copies. The names are what a dialog is asked for by, so they have to
    // stay in step with the callers.
    static const auto completed =
        std::make_shared<const Template>("LevelCompletedDialog_Full", BuildLevelCompleted);
    static const auto failed = std::make_shared<const Template>("LevelFailedDialog", BuildLevelFailed);
    return {completed, failed};
}
