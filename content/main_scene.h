#pragma once
// The main scene: one object per manager, kept for the whole run.

class Scene;

/// Builds the main scene's objects into scene (inside the scene's build scope).
void BuildMainScene(Scene& scene);
