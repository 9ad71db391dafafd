#pragma once
// The pool of effects on the user interface (floating texts, flying gem icons). Templates with
// poolCount below 1 are registered with no copies (Spawn yields none); a waiting copy is an
// inactive child of the pool's object and is handed out at the scene root, world position kept.

#include "game/services/object_pool.h"

class MenuPool : public PoolSingleton<MenuPool> {
  public:
    static constexpr std::string_view TARGET_DIR = "MenuPoolPrefabs";
    static constexpr PoolPolicy POLICY{
        .targetDir = TARGET_DIR,
        .logName = "MenuPoolPrefabs",
        .registerEmptyTemplates = true,
        .deactivationFromTemplate = false,
        .waitUnderPool = true,
    };
};
