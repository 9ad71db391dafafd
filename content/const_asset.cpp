/*
 * Assembles a new Const from its groups. Colours and curves come from the two helpers, helmet
 * sprites are looked up by name in the shared atlas, and the dialog list joins the level templates
 * with the shop ones. The material, fixed value, mesh and font groups go in as constructed, with
 * nothing set here. Each call makes fresh groups, but the level dialog templates inside them are
 * the same shared objects every time.
 */
#include "content/const_asset.h"

#include <cstdio>

#include "content/interface.h"
#include "content/shop_dialogs.h"
#include "game/core/const.h"
#include "game/data/skin.h"
#include "platform/ui/sprite_atlas.h"

namespace {

std::shared_ptr<const Const::ColorsGroup> AuthoredColors() {
    auto c = std::make_shared<Const::ColorsGroup>();
    c->progressionPanelActive = Rgba::Hex(0x4cd964);
    c->progressionPanelInactive = Rgba::Hex(0xc7ccd6);
    c->progressionPanelCurrent = Rgba::Hex(0xffcc00);
    c->BalloonColors = {Rgba::Hex(0xff3b58), Rgba::Hex(0xff9500), Rgba::Hex(0xffd60a), Rgba::Hex(0x34c759),
                        Rgba::Hex(0x32ade6), Rgba::Hex(0x5e5ce6), Rgba::Hex(0xff6fb5)};
    c->multiplierBoxes1 = {Rgba::Hex(0xff5e62), Rgba::Hex(0xffc371)};
    c->multiplierBoxes2 = {Rgba::Hex(0x36d1dc), Rgba::Hex(0x5b86e5)};
    c->multiplierBoxes3 = {Rgba::Hex(0xa8e063), Rgba::Hex(0x56ab2f)};
    return c;
}

std::shared_ptr<const Const::CurvesGroup> AuthoredCurves() {
    auto c = std::make_shared<Const::CurvesGroup>();
    c->linear = AnimationCurve::Linear(0, 0, 1, 1);
    // Light press feedback: overshoots a little and settles.
    c->buttonXEaseLight = AnimationCurve{{0, 0, 0, 2.6f}, {0.6f, 1.08f, 0, 0}, {1, 1, 0, 0}};
    c->buttonYEaseLight = AnimationCurve{{0, 0, 0, 2.2f}, {0.65f, 1.05f, 0, 0}, {1, 1, 0, 0}};
    // Warps start and end at 0 so a looping scale wobble has no seam; x and y are out of phase.
    c->warpX = AnimationCurve{{0, 0, 0, 0}, {0.25f, 0.06f, 0, 0}, {0.75f, -0.06f, 0, 0}, {1, 0, 0, 0}};
    // At a quarter of the loop y is at -0.05 while x is at +0.06; at three quarters the signs
    // swap, so one axis swells as the other shrinks.
    c->warpY = AnimationCurve{{0, 0, 0, 0}, {0.25f, -0.05f, 0, 0}, {0.75f, 0.05f, 0, 0}, {1, 0, 0, 0}};
    return c;
}

}  // namespace

std::shared_ptr<Const> MakeConstAsset() {
    Const::Groups g;
    g.materials = std::make_shared<Const::MaterialsGroup>();
    g.fixedValues = std::make_shared<Const::FixedValuesGroup>();
    g.colors = AuthoredColors();
    g.meshes = std::make_shared<Const::MeshesGroup>();
    g.fonts = std::make_shared<Const::FontsGroup>();
    auto sprites = std::make_shared<Const::SpritesGroup>();
    // Helmet i is the sprite "helmet_<ii>" of the generated atlas.
    for (int i = 0; i < Skin::ITEM_COUNT; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "helmet_%02d", i);
        // Pushed in index order, so entry i belongs to helmet i; skipping one would shift all the
        // later helmets.
        sprites->skinsHelmet.push_back(SpriteAtlas::Shared().Find(name));
    }
    g.sprites = sprites;
    g.curves = AuthoredCurves();
    auto dialogs = std::make_shared<Const::DialogsGroup>();
    // This assignment replaces the list, so it must come before the loop that appends the shop
    // dialogs.
    dialogs->dialogs = LevelDialogTemplates();
    for (auto& t : ShopDialogTemplates()) dialogs->dialogs.push_back(t);
    g.dialogs = dialogs;
    return std::make_shared<Const>(std::move(g));
}
