/*
 * Builds the chests, shop and settings dialogs in code, together with the key bubble and the
 * platform where the shop's preview figure stands. Small helpers make the rects, images, texts and
 * buttons. Each dialog builder attaches its dialog component to a fresh root, creates the objects
 * under it, stores references to them in the component's fields and binds clicks to its handlers.
 * The builders are wrapped in templates kept in one shared list. Creation order matters, because
 * later siblings are drawn over earlier ones.
 */
#include "content/shop_dialogs.h"

#include "content/look/figure.h"
#include "content/look/palette.h"

#include "content/ui_builders.h"
#include "content/ui_style.h"

#include <functional>
#include <string>

#include "game/core/const.h"
#include "game/screens/chests_dialog.h"
#include "game/screens/settings_dialog.h"
#include "game/screens/shop_dialog.h"
#include "game/ui/buttons.h"
#include "game/ui/overlays.h"
#include "game/ui/ui_animations.h"
#include "platform/anim/pose_machine.h"
#include "platform/effects/particle_effect.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"
#include "platform/time/time.h"
#include "platform/ui/camera_window.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/controls.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_clip.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/snap_pager.h"
#include "platform/ui/sprite_atlas.h"
#include "platform/ui/text.h"

namespace {

// Colours of the screens (content/ui_style.h).
constexpr Rgba kBackdrop = UiStyle::BACKDROP;
constexpr Rgba kPanel = UiStyle::PANEL;
constexpr Rgba kTile = UiStyle::TILE;
constexpr Rgba kGreen = UiStyle::CONFIRM;
constexpr Rgba kGrey = UiStyle::IDLE;
constexpr Rgba kBlue = UiStyle::SECOND;
constexpr Rgba kGold = UiStyle::GOLD;
constexpr Rgba kWhite = {1, 1, 1, 1};
// White with no opacity: an image in this colour shows nothing, yet it still takes touches when it
// is made a touch target.
constexpr Rgba kClear = {1, 1, 1, 0};

// Thumb-sized: no button is smaller than this on its short side.
constexpr float kMinButton = UiBuild::THUMB;

std::shared_ptr<const Sprite> Sprite_(const char* name) {
    return SpriteAtlas::Shared().Find(name);
}

// A rect under parent: centred on its anchor point (a fraction of the parent), at an offset, of
// a size.
SceneObject& Rect(Scene& s, Transform* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size) {
    SceneObject& o = s.CreateObject(name, parent);
    RectTransform& r = o.UseTransform<RectTransform>();
    // With both anchors on one point the size delta is the size itself. Y grows upwards, so under
    // an anchor at the parent's top edge a negative offset leads down into the parent.
    r.SetAnchors(anchor, anchor);
    r.SetAnchoredPosition(offset);
    r.SetSizeDelta(size);
    return o;
}

// A rect that fills its parent.
SceneObject& Fill(Scene& s, Transform* parent, const char* name) {
    SceneObject& o = s.CreateObject(name, parent);
    RectTransform& r = o.UseTransform<RectTransform>();
    r.SetAnchors({0, 0}, {1, 1});
    r.SetSizeDelta({0, 0});
    return o;
}

// A null sprite name leaves the image without a sprite, as the plain backdrops want. Touch is off
// unless asked for, so that decoration does not take taps meant for what lies under it.
Image& AddImage(SceneObject& o, const char* sprite, Rgba color, bool touch = false) {
    Image& i = o.Attach<Image>();
    if (sprite != nullptr) i.SetSprite(Sprite_(sprite));
    i.SetColor(color);
    i.SetTouchTarget(touch);
    return i;
}

// The size given is an upper limit: a text too long for its rect shrinks to fit, down to 20. The
// rect's size therefore matters as much as the font size when a text is changed.
Text& AddText(SceneObject& o, const std::string& text, float size, TextAlign align = TextAlign::Center,
              bool bold = true) {
    Text& t = o.Attach<Text>();
    t.SetFont(bold ? Font::Display() : Font::Regular());
    t.SetText(text);
    t.SetFontSize(size);
    t.SetAlign(align);
    t.SetVerticalAlign(TextVerticalAlign::Middle);
    t.SetShrinkToFit(true, 20);
    t.SetColor(kWhite);
    return t;
}

// Returns the object, not its text; a caller that wants another colour fetches the Text from it
// with Find.
SceneObject& Label(Scene& s, Transform* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                   const std::string& text, float fontSize, TextAlign align = TextAlign::Center) {
    SceneObject& o = Rect(s, parent, name, anchor, offset, size);
    AddText(o, text, fontSize, align);
    return o;
}

// A game button (press feedback, click spacing) whose click runs onClick; its visual is the
// object itself.
SceneObject& GameButton(Scene& s, Transform* parent, const char* name, Vec2 anchor, Vec2 offset, Vec2 size,
                        Rgba color, std::function<void()> onClick, ButtonBase** base = nullptr) {
    // A side shorter than the minimum is raised to it while the centre stays put, so a small
    // button may reach further towards its neighbours than the size passed in suggests.
    SceneObject& o =
        Rect(s, parent, name, anchor, offset, {std::max(size.x, kMinButton), std::max(size.y, kMinButton)});
    AddImage(o, "button_rounded", color, true);
    ButtonBaseEventTrigger& trigger = o.Attach<ButtonBaseEventTrigger>();
    trigger.Add(PointerKind::Up, std::move(onClick));
    ButtonBase& button = o.Attach<ButtonBase>();
    button.gobToScale = &o;
    // Only a caller that has to keep the button component passes base; the shop's Buy button does,
    // to hand it to the dialog.
    if (base != nullptr) *base = &button;
    return o;
}

// Binds a handler of the dialog d through a reference that reads as none once it is gone.
template <class D>
std::function<void()> Bind(D& d, void (D::*handler)()) {
    Ref<D> ref = &d;
    return [ref, handler] {
        if (D* dialog = ref.Get()) (dialog->*handler)();
    };
}

// The dialog's root: stretched over the dialog canvas, with its canvas group.
SceneObject& DialogRoot(Scene& s, const char* name) {
    SceneObject& o = s.CreateObject(name);
    RectTransform& r = o.UseTransform<RectTransform>();
    r.SetAnchors({0, 0}, {1, 1});
    r.SetSizeDelta({0, 0});
    o.Attach<CanvasGroup>();
    return o;
}

// Gem icons that fly from where they sit to a counter, all waiting inactive at scale 0.
UICoinsAnimation& Coins(Scene& s, Transform* parent, const char* name, Vec2 anchor, Vec2 offset, int count) {
    // The 10 by 10 rect is just the point the icons start from. They are all made up front, so
    // count sets how many this animation has to work with.
    SceneObject& o = Rect(s, parent, name, anchor, offset, {10, 10});
    UICoinsAnimation& coins = o.Attach<UICoinsAnimation>();
    for (int i = 0; i < count; ++i) {
        SceneObject& c = Rect(s, &o.GetTransform(), "Gem", {0.5f, 0.5f}, {0, 0}, {70, 70});
        AddImage(c, "gem", kWhite);
        c.GetTransform().SetLocalScale({0, 0, 0});
        c.SetLive(false);
        coins.coins.push_back(&c);
    }
    return coins;
}

// The balance at the top left: a gem icon (where flying gems land) and the amount.
Text& Balance(Scene& s, Transform* parent, SceneObject** icon) {
    // The bar hangs from the top left corner with its centre 250 to the right and 110 down; at 420
    // wide it spans 40 to 460. The icon goes back through a pointer because both callers need it
    // as the landing place for flying gems, while the amount's Text is the return value, for the
    // dialog to write the balance into.
    SceneObject& bar = Rect(s, parent, "Balance", {0, 1}, {250, -110}, {420, 130});
    AddImage(bar, "panel_rounded", Rgba{0, 0, 0, 0.35f});
    SceneObject& gem = Rect(s, &bar.GetTransform(), "GemIcon", {0, 0.5f}, {70, 0}, {100, 100});
    AddImage(gem, "gem", kWhite);
    *icon = &gem;
    SceneObject& amount = Rect(s, &bar.GetTransform(), "Amount", {0, 0.5f}, {255, 0}, {270, 100});
    return AddText(amount, "0", 64, TextAlign::Left);
}

// ---- Chests -------------------------------------------------------------------------------

constexpr int kChestColumns = 3, kChestRows = 3;

// The most gems a chest holds, and the icons that fly from it: 500 mapped as the chests dialog
// maps an amount.
constexpr int kMostChestGems = 500;

// chests: the chests' parent; flights: a layer of the same rect over everything else of the
// dialog, where the chest's gems fly (drawn over the other chests and the balance).
ChestButton& Chest(Scene& s, Transform* parent, Transform* flights, int index) {
    // Index 0 gives column 0 and row 0, so x = -320 and y = 260, the top left. Index 4 lands on
    // the centre, and index 8 at 320 and -260, the bottom right.
    const float x = (static_cast<float>(index % kChestColumns) - 1) * 320;
    const float y = (1 - static_cast<float>(index / kChestColumns)) * 260;
    SceneObject& o = Rect(s, parent, "Chest", {0.5f, 0.5f}, {x, y}, {290, 240});
    AddImage(o, "panel_rounded", kTile, true);
    ButtonBaseEventTrigger& trigger = o.Attach<ButtonBaseEventTrigger>();
    ButtonBase& button = o.Attach<ButtonBase>();
    ChestButton& chest = o.Attach<ChestButton>();
    button.gobToScale = &o;
    chest.button = &button;
    // The click holds a Ref and not the chest itself, so a touch that ends after the chest has
    // been destroyed does nothing.
    Ref<ChestButton> ref = &chest;
    trigger.Add(PointerKind::Up, [ref] {
        if (ChestButton* c = ref.Get()) c->OnButtonClick();
    });

    // Created before the chest's pictures so that it shines from behind them. At 300 by 300, with
    // rays of 360, it reaches past the edges of the 290 by 240 tile.
    SceneObject& glow = Rect(s, &o.GetTransform(), "Glow", {0.5f, 0.5f}, {0, 0}, {300, 300});
    AddImage(glow, "circle", Rgba{1, 0.85f, 0.3f, 0.35f});
    UiBuild::Rays(s, &glow.GetTransform(), "Rays", {0, 0}, 360, Rgba{1, 0.9f, 0.5f, 0.8f}, 45);
    glow.SetLive(false);
    chest.glow = &glow;

    // The closed, gems and skin wrappers are three faces of one tile, each filling it. Only the
    // closed one starts live; the chest component receives all three so that it can change from
    // one to another. Whatever belongs to a single face has to go under that face's wrapper, or it
    // would stay in view with the others.
    SceneObject& closed = Fill(s, &o.GetTransform(), "Closed");
    SceneObject& closedPicture =
        Rect(s, &closed.GetTransform(), "ClosedChest", {0.5f, 0.5f}, {0, 0}, {220, 180});
    chest.closedChest = &AddImage(closedPicture, "chest_closed", kWhite);
    chest.wrapperClosed = &closed;

    SceneObject& gems = Fill(s, &o.GetTransform(), "OpenedGems");
    AddImage(Rect(s, &gems.GetTransform(), "OpenChest", {0.5f, 0.5f}, {0, 20}, {200, 160}), "chest_open",
             kWhite);
    AddImage(Rect(s, &gems.GetTransform(), "Gem", {0.5f, 0}, {-60, 40}, {60, 60}), "gem", kWhite);
    chest.gemsCountText =
        &AddText(Rect(s, &gems.GetTransform(), "Amount", {0.5f, 0}, {40, 40}, {150, 60}), "0", 48);
    gems.SetLive(false);
    chest.wrapperOpenedGems = &gems;

    SceneObject& skin = Fill(s, &o.GetTransform(), "OpenedSkin");
    AddImage(Rect(s, &skin.GetTransform(), "OpenChest", {0.5f, 0.5f}, {0, -30}, {200, 160}), "chest_open",
             kWhite);
    chest.skinImage = &AddImage(Rect(s, &skin.GetTransform(), "Skin", {0.5f, 0.5f}, {0, 50}, {140, 140}),
                                "helmet_00", kWhite);
    skin.SetLive(false);
    chest.wrapperOpenedSkin = &skin;

    // The flight starts at the same x and y as the chest because the flights layer has the same
    // place and size as the chests' parent. If one of the two rects is moved or resized, the other
    // must follow, or the gems would set off from beside their chest. The icons are counted for
    // the fullest chest, so a smaller amount never lacks any.
    chest.uiGemsAnimation =
        &Coins(s, flights, "FlyingGems", {0.5f, 0.5f}, {x, y}, ChestsDialog::FlyingGems(kMostChestGems));
    SceneObject& aura = Rect(s, &o.GetTransform(), "Aura", {0.5f, 0.5f}, {0, 0}, {10, 10});
    chest.psAura = &aura.Attach<ParticleEffect>();
    SceneObject& dots = Rect(s, &o.GetTransform(), "Dots", {0.5f, 0.5f}, {0, 0}, {10, 10});
    chest.psDots = &dots.Attach<ParticleEffect>();
    return chest;
}

// Works from back to front: backdrop, balance, title, skin panel, chests, keys and buttons. The
// layer for flying gems is the exception: it is made beside the chests and moved to the front at
// the end.
SceneObject& BuildChestsDialog(Scene& s) {
    SceneObject& root = DialogRoot(s, "ChestsDialog");
    ChestsDialog& dialog = root.Attach<ChestsDialog>();
    Transform* t = &root.GetTransform();
    // Covers the whole dialog and takes touches, so a tap that misses the buttons does not reach
    // what lies behind.
    AddImage(Fill(s, t, "Backdrop"), nullptr, kBackdrop, true);

    SceneObject* gemIcon = nullptr;
    dialog.diamondsCountText = &Balance(s, t, &gemIcon);
    dialog.diamondsAnimationTarget = gemIcon;
    SceneObject& title = Label(s, t, "Title", {0.5f, 1}, {0, -290}, {960, 140}, "OPEN THE CHESTS!", 88);
    title.Find<Text>()->SetColor(UiStyle::TITLE);
    title.Attach<FloatingWarpAnimation>().timeX = 1.4f;

    SceneObject& skinPanel = Rect(s, t, "SkinPanel", {0.5f, 1}, {0, -500}, {760, 240});
    AddImage(skinPanel, "panel_rounded", UiStyle::PANEL_RIM);
    // The face is stretched over the panel and then made smaller by one rim width on each side,
    // which leaves the rim-coloured panel showing around it. With a rim of 8, for example, the 760
    // by 240 panel would get a face of 744 by 224.
    SceneObject& skinFace = Fill(s, &skinPanel.GetTransform(), "Face");
    static_cast<RectTransform&>(skinFace.GetTransform())
        .SetSizeDelta({-2 * UiBuild::PANEL_RIM_WIDTH, -2 * UiBuild::PANEL_RIM_WIDTH});
    AddImage(skinFace, "panel_rounded", kPanel);
    UiBuild::Rays(s, &skinPanel.GetTransform(), "Rays", {-240, 0}, 280, Rgba{1, 0.85f, 0.35f, 0.8f}, 40);
    SceneObject& skinPicture = Rect(s, &skinPanel.GetTransform(), "Skin", {0, 0.5f}, {140, 0}, {190, 190});
    dialog.skinImage = &AddImage(skinPicture, "helmet_00", kWhite);
    skinPicture.Attach<ScaleShakeAnimation>();
    Label(s, &skinPanel.GetTransform(), "Hint", {0, 0.5f}, {470, 0}, {470, 200},
          "A new helmet hides in one chest!", 48, TextAlign::Left);
    dialog.skinPanel = &skinPanel;

    SceneObject& chests = Rect(s, t, "Chests", {0.5f, 0.5f}, {0, -50}, {960, 780});
    // The chests reach the dialog through this parent and are not handed over one by one, which is
    // a reason to keep other things, such as the flights layer, out of it.
    dialog.chestButtonsParent = &chests;
    SceneObject& flights = Rect(s, t, "GemFlights", {0.5f, 0.5f}, {0, -50}, {960, 780});
    for (int i = 0; i < kChestColumns * kChestRows; ++i)
        Chest(s, &chests.GetTransform(), &flights.GetTransform(), i);

    SceneObject& keyRow = Rect(s, t, "Keys", {0.5f, 0}, {0, 430}, {600, 150});
    // The row is centred for three keys, at -170, 0 and 170. With another KEYS_PER_ROUND it would
    // sit off centre, since the 1 subtracted below is the middle index of three.
    for (int i = 0; i < ChestsDialog::KEYS_PER_ROUND; ++i) {
        SceneObject& key = Rect(s, &keyRow.GetTransform(), "Key", {0.5f, 0.5f},
                                {(static_cast<float>(i) - 1) * 170, 0}, {140, 140});
        AddImage(key, "key", kGold);
        dialog.keys.push_back(&key);
    }
    SceneObject& more = GameButton(s, t, "BuyMoreKeys", {0.5f, 0}, {0, 250}, {640, 170}, kGreen,
                                   Bind(dialog, &ChestsDialog::BuyMoreKeysClicked));
    SceneObject& moreKey = Rect(s, &more.GetTransform(), "Key", {0, 0.5f}, {110, 0}, {110, 110});
    AddImage(moreKey, "key", kGold);
    moreKey.Attach<ScaleShakeAnimation>();
    Label(s, &more.GetTransform(), "Label", {0.5f, 0.5f}, {60, 0}, {440, 130}, "+3 KEYS", 72);
    // Repeats the button's own size, so the two have to be changed together.
    UiBuild::Shine(s, &more.GetTransform(), {640, 170});
    dialog.buyMoreKeysButton = &more;
    // The decline is a plain text link.
    SceneObject& noThanks = GameButton(s, t, "NoThanks", {0.5f, 0}, {0, 90}, {420, 130}, kClear,
                                       Bind(dialog, &ChestsDialog::NoThanksClicked));
    // This label is all the player sees of the button, whose own image is there for the touches.
    Label(s, &noThanks.GetTransform(), "Label", {0.5f, 0.5f}, {0, 0}, {380, 100}, "No, thanks", 52)
        .Find<Text>()
        ->SetColor(UiStyle::LINK);
    dialog.buyMoreKeysNoThanksButton = &noThanks;
    // The keys and buttons were added after this layer and would cover the gems, so it goes to the
    // end now. Anything created under the root after this line would be drawn over the flights.
    flights.GetTransform().SetAsLastSibling();
    return root;
}

// ---- Shop ---------------------------------------------------------------------------------

constexpr float kTileW = 280, kTileH = 210, kTileGapX = 310, kTileGapY = 230;

// Places tiles row by row, three to a row: index 0 at -310 and 230, index 8 at 310 and -230. Nine
// fill a page. A tenth would be centred at y = -460, wholly outside the 700 high pager, which
// clips what leaves it.
ShopSkinButton& SkinTile(Scene& s, Transform* parent, int index) {
    const float x = (static_cast<float>(index % 3) - 1) * kTileGapX;
    const float y = (1 - static_cast<float>(index / 3)) * kTileGapY;
    SceneObject& o = Rect(s, parent, "Skin", {0.5f, 0.5f}, {x, y}, {kTileW, kTileH});
    AddImage(o, "button_rounded", kTile, true);
    o.Attach<Button>();
    ShopSkinButton& b = o.Attach<ShopSkinButton>();
    // Being 16 larger than the tile, this frame shows as a rim of 8 on each side. The roll frame
    // is 24 larger and shows 12, so it can still be seen around the selected one when both are on.
    SceneObject& selected =
        Rect(s, &o.GetTransform(), "SelectedFrame", {0.5f, 0.5f}, {0, 0}, {kTileW + 16, kTileH + 16});
    b.selectedFrame = &AddImage(selected, "panel_rounded", kGreen);
    SceneObject& roll =
        Rect(s, &o.GetTransform(), "RollFrame", {0.5f, 0.5f}, {0, 0}, {kTileW + 24, kTileH + 24});
    b.rollFrame = &AddImage(roll, "panel_rounded", kGold);
    roll.SetLive(false);
    // Frames are drawn behind the tile: they come first among the siblings under its look.
    SceneObject& face = Fill(s, &o.GetTransform(), "Face");
    // Repeats the tile's own sprite and colour because the frames, as children, are drawn over the
    // tile's image. Without the face a frame would be a solid block over the tile and not a rim.
    AddImage(face, "button_rounded", kTile);
    SceneObject& wrapper = Fill(s, &o.GetTransform(), "IconWrapper");
    b.iconWrapper = &wrapper;
    b.icon = &AddImage(Rect(s, &wrapper.GetTransform(), "Icon", {0.5f, 0.5f}, {0, 0}, {170, 170}), nullptr,
                       kWhite);
    // A sibling of the icon wrapper and not its child, so hiding or scaling the wrapper leaves the
    // padlock as it is.
    b.padlock =
        &AddImage(Rect(s, &o.GetTransform(), "Padlock", {0.5f, 0.5f}, {0, 0}, {110, 130}), "padlock", kWhite);
    return b;
}

// Fills the dialog's fields from top to bottom of the screen: balance and free gems, title and
// preview window, the pager with its dots, then the buy button. The title and the prices start as
// empty texts, since what they say depends on the page in view.
SceneObject& BuildShopDialog(Scene& s) {
    SceneObject& root = DialogRoot(s, "ShopDialog");
    ShopDialog& dialog = root.Attach<ShopDialog>();
    Transform* t = &root.GetTransform();
    AddImage(Fill(s, t, "Backdrop"), nullptr, kBackdrop, true);

    SceneObject* gemIcon = nullptr;
    dialog.coinsText = &Balance(s, t, &gemIcon);
    dialog.uiGemsAnimationTarget = gemIcon;
    GameButton(s, t, "Close", {1, 1}, {-110, -110}, {150, 150}, Rgba{1, 1, 1, 0.15f},
               Bind(dialog, &ShopDialog::ContinueClicked));
    // The button just made is reached as the root's last child, so nothing else may be created
    // under the root between these two statements, or the X would end up on the wrong object.
    Label(s, &t->GetChild(t->ChildCount() - 1)->Object().GetTransform(), "X", {0.5f, 0.5f}, {0, 0},
          {120, 120}, "X", 80);

    SceneObject& extra = GameButton(s, t, "ExtraGems", {0, 1}, {250, -270}, {420, 140}, kBlue,
                                    Bind(dialog, &ShopDialog::GetExtraGemsClicked));
    SceneObject& extraGem = Rect(s, &extra.GetTransform(), "Gem", {0, 0.5f}, {70, 0}, {80, 80});
    AddImage(extraGem, "gem", kWhite);
    extraGem.Attach<ScaleShakeAnimation>();
    Label(s, &extra.GetTransform(), "Label", {0.5f, 0.5f}, {45, 0}, {300, 110}, "+350 FREE", 56);
    dialog.extraGemsButton = &extra;
    // The free gems fly from where the offer stood; the offer hides as they start, so they are
    // not its children. They are drawn over the whole dialog.
    UICoinsAnimation& freeGems = Coins(s, t, "FlyingGems", {0, 1}, {250, -270}, 40);
    dialog.uiGemsAnimation = &freeGems;

    Text& title = AddText(Rect(s, t, "Title", {0.5f, 1}, {0, -430}, {900, 130}), "", 84);
    title.SetColor(UiStyle::TITLE);
    dialog.title = &title;
    // The preview character shows through this window (drawn by its own camera), over the
    // backdrop and under the buttons.
    dialog.previewWindow =
        &Rect(s, t, "PreviewWindow", {0.5f, 1}, {0, -680}, {700, 340}).Attach<CameraWindow>();

    SceneObject& viewport = Rect(s, t, "Pager", {0.5f, 0}, {0, 720}, {1000, 700});
    // Gives the pager a surface to be touched between the tiles too, where a drag would otherwise
    // find nothing to start on.
    AddImage(viewport, nullptr, kClear, true);
    // Only the page in view shows (and takes touches); its neighbours wait outside the window.
    viewport.Attach<RectClip>();
    SnapPager& pager = viewport.Attach<SnapPager>();
    SceneObject& content = Rect(s, &viewport.GetTransform(), "Pages", {0, 0}, {0, 0}, {0, 0});
    RectTransform& contentRect = static_cast<RectTransform&>(content.GetTransform());
    // Rect made this a point without size in the corner. Spreading the anchors over the whole
    // parent, with the size delta still zero, makes it exactly as large as the window, and so is
    // each page that fills it.
    contentRect.SetAnchors({0, 0}, {1, 1});
    pager.SetContent(&contentRect);
    dialog.pager = &pager;
    // One page per entry of SHOP_PAGES, each filling the content rect; no offsets between pages
    // are set here. The entry's name, cost and first index are copied into the page.
    for (const ShopPageLayout& spec : SHOP_PAGES) {
        SceneObject& pageObject = Fill(s, &content.GetTransform(), "Page");
        ShopPage& page = pageObject.Attach<ShopPage>();
        page.PageName = spec.name;
        page.Cost = spec.cost;
        page.StartIndex = spec.startIndex;
        SceneObject& grid = Fill(s, &pageObject.GetTransform(), "Buttons");
        page.buttonsParent = &grid;
        // The index is the tile's place on its page and starts from 0 on each one. Which skins the
        // page covers is told by its StartIndex, so the tile itself is given no skin here.
        for (int i = 0; i < spec.count; ++i) SkinTile(s, &grid.GetTransform(), i);
        dialog.shopPages.push_back(&page);
    }

    // Which page shows: a dot per page just under the pager, the current one lit.
    SceneObject& dotRow = Rect(s, t, "PageDots", {0.5f, 0}, {0, 352}, {600, 40});
    PageDots& pageDots = dotRow.Attach<PageDots>();
    pageDots.pager = &pager;
    pageDots.lit = kGold;
    const float dotGap = 56;
    // Centres the row for any number of pages: the first dot stands half the row's length to the
    // left. Three pages give -56, 0 and 56, and two give -28 and 28.
    const float firstDot = -dotGap * static_cast<float>(std::size(SHOP_PAGES) - 1) / 2;
    for (size_t i = 0; i < std::size(SHOP_PAGES); ++i)
        pageDots.dots.push_back(&AddImage(Rect(s, &dotRow.GetTransform(), "Dot", {0.5f, 0.5f},
                                               {firstDot + dotGap * static_cast<float>(i), 0}, {28, 28}),
                                          "circle", kWhite));

    ButtonBase* buyBase = nullptr;
    SceneObject& buy = GameButton(s, t, "Buy", {0.5f, 0}, {0, 220}, {640, 190}, kClear,
                                  Bind(dialog, &ShopDialog::UnlockSkinClicked), &buyBase);
    ColorButton& look = buy.Attach<ColorButton>();
    // Builds both looks of the button on the same spot, one for a price the player can pay and one
    // for a price out of reach, and gives both to the ColorButton. Each look has its own price
    // text, and texts holds the affordable one first. A new price must be written to both, or the
    // button would show an old one after changing its look.
    for (const bool active : {true, false}) {
        SceneObject& wrapper = Fill(s, &buy.GetTransform(), active ? "Affordable" : "TooDear");
        AddImage(wrapper, "button_rounded", active ? kGreen : kGrey);
        AddImage(Rect(s, &wrapper.GetTransform(), "Gem", {0, 0.5f}, {120, 0}, {100, 100}), "gem", kWhite);
        look.texts.push_back(
            &AddText(Rect(s, &wrapper.GetTransform(), "Price", {0.5f, 0.5f}, {60, 0}, {380, 140}), "", 84));
        // Only the affordable look gets the shine, so the grey one does not invite a tap. The size
        // is that of the button above.
        if (active) UiBuild::Shine(s, &wrapper.GetTransform(), {640, 190});
        (active ? look.wrapperActive : look.wrapperInactive) = &wrapper;
    }
    dialog.unlockButton = &buy;
    dialog.unlockButtonBase = buyBase;
    dialog.unlockButtonColor = &look;
    // Moved to the front last, after the pager and the buy button were added, so the gems pass
    // over them.
    freeGems.Object().GetTransform().SetAsLastSibling();
    return root;
}

// ---- Settings -----------------------------------------------------------------------------

SceneObject& BuildSettingsDialog(Scene& s) {
    SceneObject& root = DialogRoot(s, "SettingsDialog");
    SettingsDialog& dialog = root.Attach<SettingsDialog>();
    dialog.downloadPageUrl = "https://www.example.org/download";
    Transform* t = &root.GetTransform();
    // No dimmed background behind this dialog: its own panel catches the touches around it.
    AddImage(Fill(s, t, "Catcher"), nullptr, Rgba{0, 0, 0, 0.5f}, true);
    // The panel takes touches as well, so a tap between its buttons ends on the panel.
    SceneObject& panel = Rect(s, t, "Panel", {0.5f, 0.5f}, {0, 0}, {920, 1300});
    AddImage(panel, "panel_rounded", UiStyle::PANEL_RIM, true);
    SceneObject& face = Fill(s, &panel.GetTransform(), "Face");
    static_cast<RectTransform&>(face.GetTransform())
        .SetSizeDelta({-2 * UiBuild::PANEL_RIM_WIDTH, -2 * UiBuild::PANEL_RIM_WIDTH});
    AddImage(face, "panel_rounded", kPanel);
    UiBuild::FitToScreenShape(panel);
    // From here on everything hangs from the panel and not from the root, so it follows the panel
    // when that is scaled or moved.
    Transform* p = &panel.GetTransform();
    SceneObject& title = Rect(s, p, "TitleRow", {0.5f, 1}, {0, -110}, {600, 140});
    AddText(title, "SETTINGS", 88).SetColor(UiStyle::TITLE);
    // The hidden developer switch: five taps on the title, each within a second of the last, so
    // a player's stray tap never flips it.
    title.Attach<Image>().SetColor(kClear);
    // Shared because the handler outlives this function, and because a lambda's plain captures are
    // constant: through the pointer it can change the count, and any copies of the handler go on
    // counting together.
    auto taps = std::make_shared<std::pair<int, float>>(0, 0.0f);  // taps so far, time of the last
    title.Attach<ButtonBaseEventTrigger>().Add(
        PointerKind::Up, [toggle = Bind(dialog, &SettingsDialog::ToggleDeveloperModeSetByUser), taps] {
            const float now = Time::RealTime();
            // A tap in time adds to the series and a late one starts a new series with itself as
            // the first. Taps at 10.0 and 10.5 seconds count 1 and 2; another at 12.0 comes too
            // late and counts as 1 again.
            taps->first = now - taps->second <= DEVELOPER_TAP_GAP ? taps->first + 1 : 1;
            taps->second = now;
            if (taps->first < DEVELOPER_TAPS) return;
            // Cleared before the switch flips, so the next tap opens a new series; otherwise each
            // further quick tap would flip it again.
            taps->first = 0;
            toggle();
        });
    GameButton(s, p, "Close", {1, 1}, {-80, -80}, {140, 140}, Rgba{1, 1, 1, 0.15f},
               Bind(dialog, &SettingsDialog::CloseClicked));
    // Takes the close button as the panel's last child, so this has to follow its creation
    // directly.
    Label(s, &p->GetChild(p->ChildCount() - 1)->Object().GetTransform(), "X", {0.5f, 0.5f}, {0, 0},
          {110, 110}, "X", 72);

    // What sets one switch row apart from another. The pointers to members name the handler to
    // bind and the dialog's fields to fill, so a single loop can build all the rows without
    // knowing which setting it is working on.
    struct Switch {
        const char* name;
        const char* icon;
        const char* offIcon;
        const char* label;
        void (SettingsDialog::*toggle)();
        Ref<Image> SettingsDialog::*iconField;
        Ref<Image> SettingsDialog::*tileField;
        std::string SettingsDialog::*onField;
        std::string SettingsDialog::*offField;
        float y;
    };
    // The rows are 230 high and 260 apart. A third at -860 would reach from -745 to -975 and run
    // into the links, whose row begins 840 below the panel's top, so adding a switch also means
    // making room.
    const Switch switches[] = {
        {"SoundRow", "sound_on", "sound_off", "SOUND", &SettingsDialog::ToggleSound,
         &SettingsDialog::soundIcon, &SettingsDialog::soundSwitch, &SettingsDialog::soundOnSprite,
         &SettingsDialog::soundOffSprite, -340},
        {"VibrationRow", "vibration_on", "vibration_off", "VIBRATION", &SettingsDialog::ToggleVibration,
         &SettingsDialog::vibrationIcon, &SettingsDialog::vibrationSwitch, &SettingsDialog::vibrationOnSprite,
         &SettingsDialog::vibrationOffSprite, -600},
    };
    for (const Switch& sw : switches) {
        SceneObject& row = Rect(s, p, sw.name, {0.5f, 1}, {0, sw.y}, {800, 230});
        SceneObject& button = GameButton(s, &row.GetTransform(), "Switch", {0, 0.5f}, {120, 0}, {220, 220},
                                         kBlue, Bind(dialog, sw.toggle));
        // Fetched before the icon is added under the button, so the image found is the button's
        // own, the coloured tile behind the icon.
        dialog.*sw.tileField = button.Find<Image>();
        // The dialog gets the names of both pictures along with the icon's image, so it has what
        // it needs to change the picture with the setting. The icon itself starts with the picture
        // for on.
        dialog.*sw.onField = sw.icon;
        dialog.*sw.offField = sw.offIcon;
        dialog.*sw.iconField = &AddImage(
            Rect(s, &button.GetTransform(), "Icon", {0.5f, 0.5f}, {0, 0}, {150, 150}), sw.icon, kWhite);
        Label(s, &row.GetTransform(), "Label", {0, 0.5f}, {510, 0}, {520, 150}, sw.label, 72,
              TextAlign::Left);
        dialog.objectsToScale.push_back(&row);
    }
    struct Link {
        const char* label;
        void (SettingsDialog::*open)();
    };
    const Link links[] = {{"Privacy policy", &SettingsDialog::Settings_PrivacyPolicyClicked},
                          {"Follow us", &SettingsDialog::LikeUsOnFBClicked},
                          {"Our photos", &SettingsDialog::LikeUsOnIGClicked},
                          {"More games", &SettingsDialog::OpenTalvorWebsite}};
    SceneObject& linkRow = Rect(s, p, "Links", {0.5f, 0}, {0, 290}, {860, 340});
    for (size_t i = 0; i < std::size(links); ++i) {
        // Two columns by two rows: link 0 goes to -215 and 85, link 1 to its right, and links 2
        // and 3 under them at y = -85. A fifth would fall exactly on link 2, so a longer list
        // needs a new rule for y.
        const float x = (i % 2 == 0 ? -1.0f : 1.0f) * 215;
        const float y = i < 2 ? 85 : -85;
        SceneObject& b = GameButton(s, &linkRow.GetTransform(), "Link", {0.5f, 0.5f}, {x, y}, {410, 150},
                                    Rgba{1, 1, 1, 0.15f}, Bind(dialog, links[i].open));
        Label(s, &b.GetTransform(), "Label", {0.5f, 0.5f}, {0, 0}, {380, 120}, links[i].label, 48);
    }
    // Added after the switch rows, so the list holds the panel's rows from top to bottom.
    dialog.objectsToScale.push_back(&linkRow);
    return root;
}

}  // namespace

// This and the two functions below pick from the list by position, so their indices must follow
// its order. The vector returned is a temporary copy, but the reference stays valid: the static
// list inside ShopDialogTemplates shares ownership of each template until the program ends.
const Template& ChestsDialogTemplate() {
    return *ShopDialogTemplates()[0];
}
const Template& ShopDialogTemplate() {
    return *ShopDialogTemplates()[1];
}
const Template& SettingsDialogTemplate() {
    return *ShopDialogTemplates()[2];
}

// The list is made on the first call and kept, so every caller shares the same three templates
// however many copies of the vector are handed out. The build functions are only passed along
// here, not run.
std::vector<std::shared_ptr<const Template>> ShopDialogTemplates() {
    static const std::vector<std::shared_ptr<const Template>> templates = {
        std::make_shared<Template>("ChestsDialog", BuildChestsDialog),
        std::make_shared<Template>("ShopDialog", BuildShopDialog),
        std::make_shared<Template>("SettingsDialog", BuildSettingsDialog),
    };
    return templates;
}

// Taps land on the round bubble, the one image here that takes touches; the key is drawn over it
// and lets them through. No click handler is bound in this function: the KeyBubble component is
// given the button, the bubble and the key to work with.
SceneObject& BuildKeyBubble(Scene& s, Transform* parent, Vec2 position) {
    SceneObject& o = Rect(s, parent, "KeyBubble", {0.5f, 0.5f}, position, {200, 200});
    Image& bubble = AddImage(o, "circle", Rgba{0.6f, 0.85f, 1, 0.45f}, true);
    o.Attach<ButtonBaseEventTrigger>();
    ButtonBase& button = o.Attach<ButtonBase>();
    KeyBubble& b = o.Attach<KeyBubble>();
    b.bubble = &bubble;
    b.button = &button;
    b.key = &AddImage(Rect(s, &o.GetTransform(), "Key", {0.5f, 0.5f}, {0, 0}, {120, 120}), "key", kGold);
    return o;
}

// Sets up a small stage of its own for the shop, with a figure on it and a camera in front. The
// platform component receives the pose machine, the helmet switcher and the camera's object, so
// the shop can drive the preview without searching for its parts.
SceneObject& BuildShopPreviewPlatform(Scene& s) {
    SceneObject& root = s.CreateObject("PlayerShopPreviewPlatform");
    // Far below the course, out of the main camera's sight.
    root.GetTransform().SetPosition({0, -500, 0});
    PlayerShopPreviewPlatform& platform = root.Attach<PlayerShopPreviewPlatform>();
    SceneObject& stage = s.CreateObject("Stage", &root.GetTransform());
    MeshRenderer& top = stage.Attach<MeshRenderer>();
    top.SetKind(MeshKind::Cylinder);
    top.SetSharedMaterial(SharedLookMaterials().lacquer);
    stage.GetTransform().SetLocalScale({3, 0.2f, 3});
    // Slightly wider than the stage and set a little lower, so it shows as a golden ring around
    // the stage's edge.
    SceneObject& rim = s.CreateObject("Rim", &root.GetTransform());
    MeshRenderer& gold = rim.Attach<MeshRenderer>();
    gold.SetKind(MeshKind::Cylinder);
    gold.SetSharedMaterial(SharedLookMaterials().metal);
    gold.SetColor(MeshRenderer::BASE_COLOR, LookColors::KEY);
    rim.GetTransform().SetLocalPosition({0, -0.08f, 0});
    rim.GetTransform().SetLocalScale({3.2f, 0.12f, 3.2f});

    SceneObject& character = s.CreateObject("Character", &root.GetTransform());
    character.GetTransform().SetLocalPosition({0, 0.1f, 0});
    // The figure faces the preview camera, which looks at it from the front.
    character.GetTransform().SetLocalRotation(Quat::Euler(0, 180, 0));
    PoseMachine& poses = character.Attach<PoseMachine>();
    poses.AddFlag("Dance");
    poses.AddState("Idle");
    poses.AddState("Dance");
    // The star lets the dance begin from any state as soon as the flag is set. No transition back
    // to Idle is added here.
    poses.AddTransition("*", "Dance", {{"Dance", true}}, 0.2f);
    platform.animator = &poses;
    // The character's own figure: its helmets are the shop's, one per skin id in id order.
    BuildFigure(character, poses);
    // Needs BuildFigure to have run, since the object that holds the helmets is part of the figure
    // and is used here directly.
    SkinPreview_ActiveInactive& preview =
        FigureHelmets(character)->Attach<SkinPreview_ActiveInactive>();
    platform.skinPreviewActiveInactive = &preview;

    SceneObject& cam = s.CreateObject("PreviewCamera", &root.GetTransform());
    // In front of the figure, a little above its middle and looking slightly down at it, near
    // enough that the figure itself (not the stage) fills most of the window's height.
    cam.GetTransform().SetLocalPosition({0, 1.2f, -2.9f});
    // Over the 2.9 units to the figure, 5 degrees drop the line of sight by about 0.25, so the
    // camera aims at a height near 0.95. If the distance is changed, the angle or the height has
    // to be set again to keep the figure in the middle.
    cam.GetTransform().SetLocalRotation(Quat::Euler(5, 0, 0));
    Camera& eye = cam.Attach<Camera>();
    // It sees the stage and nothing of the course far above.
    eye.SetFarClipPlane(40);
    // Starts switched off, so the preview is not drawn until the camera's object is made live
    // through platform.cam.
    cam.SetLive(false);
    platform.cam = &cam;
    return root;
}
