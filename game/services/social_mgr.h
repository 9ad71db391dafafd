#pragma once
// Starts the social SDK once per run and reports app activations to it.

#include "game/core/scene_singleton.h"

class SocialMgr : public SceneSingleton<SocialMgr> {
  public:
    /// Registers, survives scene loads, and reports an activation when the SDK is already
    /// initialised; otherwise starts its initialisation.
    void OnCreate() override;

    /// Completion of the SDK's initialisation: reports an activation on success; logs either way.
    void InitCallback();
    /// The SDK covers (false) or uncovers (true) the game with its own interface; nothing to do.
    void OnHideGame(bool isGameShown);
};
