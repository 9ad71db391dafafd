#include "content/main_scene.h"

#include "content/ad_network_config.h"
#include "content/audio_objects.h"
#include "content/character.h"
#include "content/const_asset.h"
#include "content/course/level_templates.h"
#include "content/course/obstacle_builders.h"
#include "content/interface.h"
#include "content/look/sky.h"
#include "content/shop_dialogs.h"
#include "game/core/const.h"
#include "game/core/g_mgr.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/camera_follow.h"
#include "game/gameplay/controls.h"
#include "game/gameplay/course_feedback.h"
#include "game/gameplay/finish_line.h"
#include "game/gameplay/gem_collectible.h"
#include "game/gameplay/level_effects.h"
#include "game/services/ad_manager.h"
#include "game/services/analytics_mgr.h"
#include "game/services/app_mgr.h"
#include "game/services/game_pool.h"
#include "game/services/game_settings.h"
#include "game/services/menu_pool.h"
#include "game/services/social_mgr.h"
#include "game/services/vibration_mgr.h"
#include "game/util/screen_utils.h"
#include "platform/effects/particle_effect.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas_group.h"

namespace {

// Behind the character and a little above it, looking slightly down the course: the character
// stands under its cluster (which floats ten units over it and trails behind), seen below the
// cluster rather than through it, with the next gate row beyond and the cluster under the HUD's
// row. A bigger cluster, a climb and a throw pull the camera further back from there
// (CameraFollow).
constexpr Vec3 kCameraOffset{0, 6, -30};
constexpr float kCameraPitch = 8;
constexpr float kCameraFieldOfView = 60;
// The HUD's top row (the gem counter and the keys, content/interface.cpp) reaches 170 of the
// reference 1920 units down the screen; before a level begins the level strip under it reaches
// 400. The cluster is kept out of each with a little room to spare.
constexpr float kHudBand = 230.0f / 1920;
constexpr float kHudBandBeforeBegin = 450.0f / 1920;
// Half a unit of pull-out per unit/s of climb: a climb at 10 units/s shows five units more.
constexpr float kClimbPullOut = 0.5f;

SceneObject& BuildCamera(Scene& scene) {
    SceneObject& cam = scene.CreateObject("Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition(kCameraOffset);
    cam.GetTransform().SetRotation(Quat::Euler(kCameraPitch, 0, 0));
    Camera& camera = cam.Attach<Camera>();
    camera.SetFieldOfView(kCameraFieldOfView);
    camera.SetFarClipPlane(400);
    // Captures the camera's view for the screen-percentage helpers once the tree is built.
    cam.Attach<ScreenUtils>();
    cam.Attach<FixMobileDepth>();
    // Trails the character once the character is in the scene; until then it stays put.
    CameraFollow& follow = cam.Attach<CameraFollow>();
    follow.offset = kCameraOffset;
    follow.frameCluster = true;
    follow.hudBand = kHudBand;
    follow.hudBandBeforeBegin = kHudBandBeforeBegin;
    follow.climbPullOut = kClimbPullOut;
    follow.leadClimb = true;
    // Speed lines stream past the camera while the character is in the air.
    SceneObject& lines = scene.CreateObject("SpeedLines", &cam.GetTransform());
    lines.GetTransform().SetLocalPosition({0, 0, 6});
    ParticleSettings& streak = lines.Attach<ParticleEffect>().Settings();
    streak.looping = true;
    streak.playOnReady = false;
    streak.rate = 40;
    streak.lifetime = {0.3f, 0.5f};
    streak.startSpeed = {12, 18};
    streak.startSize = {0.05f, 0.1f};
    streak.spreadDegrees = 60;
    lines.Attach<SpeedLinesShower>();
    // The ordinary levels' background, carried with the camera; the secret level hides it.
    SceneObject& background = scene.CreateObject("Background", &cam.GetTransform());
    BuildClouds(background);
    return background;
}

// The level loader with the object levels are created under and the ordinary levels'
// background, given the course installed at start-up (without one it has nothing to load).
void BuildLevelLoader(Scene& scene, SceneObject& background) {
    SceneObject& levels = scene.CreateObject("Levels");
    LevelMgr& loader = scene.CreateObject("LevelMgr").Attach<LevelMgr>();
    loader.SetLevelParent(&levels);
    loader.BGParent = &background;
    if (const CourseTemplates* course = InstalledCourse()) course->ApplyTo(loader);
}

// The full-screen fail panel, hidden until a level is lost.
void BuildFailPanel(Scene& scene) {
    SceneObject& panel = scene.CreateObject("FailPanel");
    panel.Attach<CanvasGroup>().SetAlpha(0);
    panel.Attach<FailPanel>();
}

template <class T>
T& Manager(Scene& scene, const char* name) {
    return scene.CreateObject(name).Attach<T>();
}

}  // namespace

void BuildMainScene(Scene& scene) {
    // The configuration asset first: managers read it as they wake.
    auto asset = MakeConstAsset();
    LoadedAssets::Add(asset);
    scene.CreateObject("ScriptableReferences").Attach<ScriptableReferences>()._const = asset;

    SceneObject& background = BuildCamera(scene);
    Manager<GameSettings>(scene, "GameSettings");
    BuildAudioManagerObject(scene);
    Manager<VibrationMgr>(scene, "VibrationMgr");
    Manager<GamePool>(scene, "GamePool");
    Manager<MenuPool>(scene, "MenuPool");
    ConfigureAdManager(Manager<AdManager>(scene, "AdManager"));
    Manager<AppMgr>(scene, "AppMgr");
    Manager<AnalyticsMgr>(scene, "AnalyticsMgr");
    Manager<SocialMgr>(scene, "SocialMgr");
    Manager<Controls>(scene, "Controls");
    Manager<CourseFeedback>(scene, "CourseFeedback");
    SceneObject& character = BuildCharacter(scene);
    // The character takes the course's gems.
    character.Attach<GemHarvester>();
    if (auto* follow = scene.FindFirst<CameraFollow>(true)) follow->target = &character;
    BuildLevelLoader(scene, background);
    BuildShopPreviewPlatform(scene);
    Manager<GMgr>(scene, "GMgr");
    BuildFailPanel(scene);
    Manager<SlowmoToggler>(scene, "SlowmoToggler");
    Manager<FinishTrigger>(scene, "FinishTrigger");
    BuildGroundObstacleMgr(scene);
    BuildInterface(scene);
}
