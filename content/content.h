#pragma once
// The authored content of the game, registered with the platform at start-up: scenes,
// templates and the configuration asset.

#include "content/startup_scenes.h"

class Engine;

/// Name of the scene that holds every manager and the levels.
inline constexpr const char* kMainSceneName = "Talvor_MainScene";

/// Registers every scene (the resolution scene, "Talvor_SecondScene" and the main scene) and
/// template with the engine and the resource registry, and the studio's web addresses. Call once
/// per engine, before loading the first scene; a run starts with kResolutionSceneName.
void RegisterContent(Engine& engine, const StartupOptions& startup = {});
