#include "content/main_scene.h"

#include "content/ad_network_config.h"
#include "content/const_asset.h"
#include "game/core/const.h"
#include "game/services/ad_manager.h"
#include "game/services/analytics_mgr.h"
#include "game/services/app_mgr.h"
#include "game/services/audio_manager.h"
#include "game/services/game_pool.h"
#include "game/services/game_settings.h"
#include "game/services/menu_pool.h"
#include "game/services/social_mgr.h"
#include "game/services/vibration_mgr.h"
#include "game/util/screen_utils.h"
#include "platform/audio/audio_source.h"
#include "platform/render/camera.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace {

// Portrait view: 10 world units high, as wide as the screen's aspect allows.
constexpr float kCameraHalfHeight = 5.0f;
constexpr float kMusicVolume = 0.45f;

void BuildCamera(Scene& scene) {
    SceneObject& cam = scene.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    cam.GetTransform().SetPosition({0, 0, -10});
    Camera& camera = cam.AddComponent<Camera>();
    camera.SetOrthographic(true);
    camera.SetOrthographicSize(kCameraHalfHeight);
    // Captures the camera's view for the screen-percentage helpers once the tree is built.
    cam.AddComponent<ScreenUtils>();
}

void BuildAudio(Scene& scene) {
    SceneObject& root = scene.CreateObject("AudioManager");
    SceneObject& music = scene.CreateObject("Music", &root.GetTransform());
    AudioSource& musicSource = music.AddComponent<AudioSource>();
    musicSource.SetClip(Resources::LoadClip(AudioManager::MUSIC_CLIP_PATH));
    musicSource.SetLoop(true);
    musicSource.SetVolume(kMusicVolume);
    musicSource.SetPlayOnAwake(true);
    SceneObject& fx = scene.CreateObject("FX", &root.GetTransform());
    AudioSource& fxSource = fx.AddComponent<AudioSource>();
    AudioManager& manager = root.AddComponent<AudioManager>();
    manager.musicAudioSource = musicSource;
    manager.fxAudioSource = fxSource;
}

template <class T>
T& Manager(Scene& scene, const char* name) {
    return scene.CreateObject(name).AddComponent<T>();
}

}  // namespace

void BuildMainScene(Scene& scene) {
    // The configuration asset first: managers read it as they wake.
    auto asset = MakeConstAsset();
    LoadedAssets::Add(asset);
    scene.CreateObject("ScriptableReferences").AddComponent<ScriptableReferences>()._const = asset;

    BuildCamera(scene);
    Manager<GameSettings>(scene, "GameSettings");
    BuildAudio(scene);
    Manager<VibrationMgr>(scene, "VibrationMgr");
    Manager<GamePool>(scene, "GamePool");
    Manager<MenuPool>(scene, "MenuPool");
    ConfigureAdManager(Manager<AdManager>(scene, "AdManager"));
    Manager<AppMgr>(scene, "AppMgr");
    Manager<AnalyticsMgr>(scene, "AnalyticsMgr");
    Manager<SocialMgr>(scene, "SocialMgr");
}
