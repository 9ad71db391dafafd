#pragma once
// The pool of effects in the 3D world (balloon pops, landing smoke). Templates with poolCount
// below 1 are not registered; a waiting copy is deactivated, or, when its template says not to,
// left active far away at PARKING_POSITION. The pool never changes a copy's parent.

#include "game/services/object_pool.h"

class GamePool : public PoolSingleton<GamePool> {
  public:
    static constexpr std::string_view TARGET_DIR = "GamePoolPrefabs";
    static constexpr PoolPolicy POLICY{
        .targetDir = TARGET_DIR,
        .logName = "GamePoolPrefabs",
        .registerEmptyTemplates = false,
        .deactivationFromTemplate = true,
        .waitUnderPool = false,
    };
};
