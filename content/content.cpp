/*
 * Sets up the studio pages, fills the template registry if it is still empty, then registers three
 * scene builders under their names.
 */
#include "content/content.h"

#include "content/main_scene.h"
#include "content/pool_templates.h"
#include "content/startup_scenes.h"
#include "content/studio_pages.h"
#include "game/services/game_pool.h"
#include "game/services/startup_scripts.h"
#include "platform/engine/engine.h"
#include "platform/resources/resources.h"

void RegisterContent(Engine& engine, const StartupOptions& startup) {
    ConfigureStudioPages();
    // Templates live in the process-wide registry; a second engine in the same run reuses them.
    if (Resources::LoadAllTemplates(GamePool::TARGET_DIR).empty()) RegisterPoolTemplates();
    // startup is captured by value: the builder outlives this call, and the caller's options may
    // be the default temporary.
    engine.Scenes().Register(kResolutionSceneName,
                             [startup](Scene& scene) { BuildResolutionScene(scene, startup); });
    engine.Scenes().Register(InitialScript::SCENE_NAME, BuildInitialScene);
    engine.Scenes().Register(kMainSceneName, BuildMainScene);
}
