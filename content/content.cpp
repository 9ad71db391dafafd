#include "content/content.h"

#include "content/main_scene.h"
#include "content/pool_templates.h"
#include "game/services/game_pool.h"
#include "platform/engine/engine.h"
#include "platform/resources/resources.h"

void RegisterContent(Engine& engine) {
    // Templates live in the process-wide registry; a second engine in the same run reuses them.
    if (Resources::LoadAllTemplates(GamePool::TARGET_DIR).empty()) RegisterPoolTemplates();
    engine.Scenes().Register(kMainSceneName, BuildMainScene);
}
