#pragma once
// The authored content of the game, registered with the platform at start-up: scenes,
// templates and the configuration asset.

class Engine;

/// Name of the scene that holds every manager and the levels.
inline constexpr const char* kMainSceneName = "Talvor_MainScene";

/// Registers every scene and template with the engine and the resource registry. Call once
/// per engine, before loading the first scene.
void RegisterContent(Engine& engine);
