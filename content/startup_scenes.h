#pragma once
// The two scenes start-up runs through before the main scene: the resolution scene (with the
// developer tools, when the run is a developer's) and the initial scene.

class Scene;

/// Name of the first scene of a run.
inline constexpr const char* kResolutionSceneName = "ResolutionScene";

/// How a run starts.
struct StartupOptions {
    /// The developer tools are active in the resolution scene: developer mode is on.
    bool developer = false;
    /// The resolution scene has the developer's confirmation button: in developer mode start-up
    /// waits for a press on it. A run nobody can touch (headless) goes without.
    bool confirmationButton = false;
};

/// The resolution scene: its camera, ResolutionScript, the confirmation button and the
/// developer tools object (active when options.developer; the script destroys it otherwise).
void BuildResolutionScene(Scene& scene, const StartupOptions& options);
/// "Talvor_SecondScene": InitialScript alone.
void BuildInitialScene(Scene& scene);
