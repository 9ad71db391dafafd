#pragma once
// The chests, shop and settings dialogs laid out for a portrait phone screen (the dialog canvas
// is 1080 x 1920 units), every button bound to its handler, and the shop's preview platform.

#include <memory>
#include <vector>

#include "platform/core/vec.h"

class Scene;
class SceneObject;
class Template;
class Transform;

/// The shop's pages: name, price of a roll, first skin id and number of skins. Together they
/// cover the skin ids 0..14.
struct ShopPageLayout {
    const char* name;
    int cost;
    int startIndex;
    int count;
};
inline constexpr ShopPageLayout SHOP_PAGES[] = {{"HELMETS", 1000, 0, 9}, {"EPIC HELMETS", 2500, 9, 6}};

/// Taps on the settings dialog's title, each within DEVELOPER_TAP_GAP seconds of real time of
/// the last, that flip the developer-mode switch.
inline constexpr int DEVELOPER_TAPS = 5;
inline constexpr float DEVELOPER_TAP_GAP = 1.0f;

const Template& ChestsDialogTemplate();
const Template& ShopDialogTemplate();
const Template& SettingsDialogTemplate();
/// The three, for Const.Dialogs.
std::vector<std::shared_ptr<const Template>> ShopDialogTemplates();

/// A key bubble (a bubble with a key that a tap flies to the HUD's key panel) under parent, at
/// an anchored position. Levels and screens place them; nothing places one by itself.
SceneObject& BuildKeyBubble(Scene& scene, Transform* parent, Vec2 position);

/// The preview character on its platform, with one helmet model per skin id and its own camera
/// (off until the shop or the results dialog turns it on), away from the course.
SceneObject& BuildShopPreviewPlatform(Scene& scene);
