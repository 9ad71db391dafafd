/*
 * Builds the start-up scenes object by object in code: one with a camera, title, developer tools
 * and an optional confirmation button, and one holding a single script. The scene names chain
 * them, the resolution scene leading to the initial scene and that one to the main scene. Both
 * builders only create objects and wire references; what happens next is up to the attached
 * scripts and the button clicks. The small helpers at the top make canvases, rectangles and
 * buttons for both canvases.
 */
#include "content/startup_scenes.h"

#include <functional>
#include <string>
#include <string_view>

#include "content/content.h"
#include "content/look/startup_title.h"
#include "game/services/developer_tools.h"
#include "game/services/screenshot_taker.h"
#include "game/services/startup_scripts.h"
#include "platform/render/camera.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_atlas.h"
#include "platform/ui/text.h"

// The scripts name their next scene by string, so a rename on one side alone stops the build here
// instead of failing at load time.
static_assert(std::string_view(InitialScript::NEXT_SCENE_NAME) == kMainSceneName);
static_assert(std::string_view(ResolutionScript::NEXT_SCENE_NAME) == InitialScript::SCENE_NAME);

namespace {

// Above every screen of the game, so the developer buttons stay reachable over dialogs.
constexpr int DEVELOPER_CANVAS_ORDER = 1000;
// Over the start-up title.
constexpr int CONFIRM_CANVAS_ORDER = 16;
constexpr Rgba DEVELOPER_BUTTON_COLOR{0.85f, 0.25f, 0.2f, 0.9f};
constexpr Rgba CONFIRM_BUTTON_COLOR{0.2f, 0.55f, 0.9f, 1};
constexpr Rgba LABEL_COLOR{1, 1, 1, 1};

Canvas& MakeCanvas(SceneObject& obj, int sortOrder) {
    obj.UseTransform<RectTransform>();
    Canvas& canvas = obj.Attach<Canvas>();
    canvas.SetSortOrder(sortOrder);
    return canvas;
}

// Both anchors are the same point, so the rectangle doesn't stretch with its parent: size is its
// full size, and position is the offset of its pivot from that point.
RectTransform& MakeRect(Scene& scene, Transform& parent, const std::string& name, Vec2 anchor, Vec2 pivot,
                        Vec2 size, Vec2 position) {
    SceneObject& obj = scene.CreateObject(name, &parent);
    RectTransform& rect = obj.UseTransform<RectTransform>();
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(pivot);
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

// A rounded button with a centred label; click runs while owner lives.
Button& MakeButton(Scene& scene, Transform& parent, const std::string& name, const std::string& label,
                   Vec2 anchor, Vec2 pivot, Vec2 size, Vec2 position, Rgba color, const Lifetime& owner,
                   std::function<void()> click) {
    RectTransform& rect = MakeRect(scene, parent, name, anchor, pivot, size, position);
    Image& image = rect.Object().Attach<Image>();
    image.SetSprite(SpriteAtlas::Shared().Find("button_rounded"));
    image.SetColor(color);
    Button& button = rect.Object().Attach<Button>();
    // Handlers here capture their owner by reference, so owner must be the object the lambda uses;
    // otherwise a click could reach a destroyed one.
    button.OnClicked.Add(owner, std::move(click));
    RectTransform& labelRect =
        MakeRect(scene, rect, name + "Label", {0.5f, 0.5f}, {0.5f, 0.5f}, size, {0, 0});
    Text& text = labelRect.Object().Attach<Text>();
    text.SetText(label);
    // The font follows the button's height: 90 units give 36, 200 give 80.
    text.SetFontSize(size.y * 0.4f);
    text.SetAlign(TextAlign::Center);
    text.SetVerticalAlign(TextVerticalAlign::Middle);
    text.SetShrinkToFit(true, 20);
    text.SetColor(LABEL_COLOR);
    return button;
}

// The developer tools: a corner button that shows or hides the others, the others (delete the
// saved data), the screenshot key and the tools' own event dispatcher. A root object, so the
// tools can keep themselves across loads.
SceneObject& BuildDeveloperTools(Scene& scene, bool active) {
    SceneObject& obj = scene.CreateObject("DeveloperTools");
    // Switched off before the components are attached, so without developer mode they join an
    // object that is already inactive.
    obj.SetLive(active);
    MakeCanvas(obj, DEVELOPER_CANVAS_ORDER);
    DeveloperTools& tools = obj.Attach<DeveloperTools>();
    obj.Attach<ScreenshotTaker>();
    Transform& root = obj.GetTransform();

    MakeButton(scene, root, "DevToggle", "DEV", {1, 1}, {1, 1}, {150, 90}, {-24, -24}, DEVELOPER_BUTTON_COLOR,
               tools, [&tools] { tools.ToggleButtonsWrapper(); });
    // Sits just under the toggle: that one starts 24 units down and is 90 high, ending at 114, so
    // a top edge at 130 leaves a gap of 16.
    RectTransform& wrapper = MakeRect(scene, root, "DevButtons", {1, 1}, {1, 1}, {420, 400}, {-24, -130});
    MakeButton(scene, wrapper, "DeleteSavedData", "Delete saved data", {0.5f, 1}, {0.5f, 1}, {420, 110},
               {0, 0}, DEVELOPER_BUTTON_COLOR, tools, [&tools] { tools.Dev_DeleteSavedData(); });
    // The buttons start hidden. DevToggle is a sibling of the wrapper, not a child, so it stays
    // visible to bring them back.
    wrapper.Object().SetLive(false);
    tools.buttonsWrapper = &wrapper.Object();
    // A child of the tools' root, so it stays with them when they are kept across loads.
    tools.eventSystem = &scene.CreateObject("DevEventSystem", &root);
    return obj;
}

}  // namespace

void BuildResolutionScene(Scene& scene, const StartupOptions& options) {
    SceneObject& cam = scene.CreateObject("ResolutionCamera");
    Camera& camera = cam.Attach<Camera>();

    // Built even when options.developer is false, only inactive, so the script gets a real object
    // either way.
    SceneObject& developer = BuildDeveloperTools(scene, options.developer);
    BuildStartupTitle(scene);

    ResolutionScript& script = scene.CreateObject("ResolutionScript").Attach<ResolutionScript>();
    // Filled in after Attach has returned, so the script can't use these fields while it is being
    // constructed.
    script.currentCamera = &camera;
    script.developerObject = &developer;
    // Without this option developerConfirmationButton keeps its default, and nothing built here
    // calls SetDeveloperConfirmed.
    if (options.confirmationButton) {
        SceneObject& canvas = scene.CreateObject("ResolutionCanvas");
        MakeCanvas(canvas, CONFIRM_CANVAS_ORDER);
        Button& confirm =
            MakeButton(scene, canvas.GetTransform(), "DeveloperConfirmation", "Developer mode: tap to start",
                       {0.5f, 0.5f}, {0.5f, 0.5f}, {760, 200}, {0, 0}, CONFIRM_BUTTON_COLOR, script,
                       [&script] { script.SetDeveloperConfirmed(); });
        script.developerConfirmationButton = &confirm.Object();
    }
}

void BuildInitialScene(Scene& scene) {
    scene.CreateObject("InitialScript").Attach<InitialScript>();
}
