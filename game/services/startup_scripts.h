#pragma once
// Start-up runs through three scenes: the resolution scene (ResolutionScript) lowers the render
// resolution of large screens and decides whether developer mode is on, then loads the initial
// scene, whose InitialScript applies the application settings and 0.2 s later loads the main
// scene, which holds the game for the rest of the run.
//
// The resolution change: nothing when the screen is 800 wide or less or the store holds
// "ResolutionAlreadyTimedOut"; otherwise Screen::RequestResolution for max(800, 0.7 x width)
// wide and the height in proportion, then a wait for the screen to report it or 2 s (a time-out
// writes the key, so that device is never asked again). A headless screen takes the size at once.

#include "platform/routine/routine.h"
#include "platform/scene/component.h"

class Camera;

class ResolutionScript : public Component {
  public:
    /// Authored: the developer tools of the resolution scene. Active in the authored scene means
    /// developer mode is on; outside developer mode they are destroyed.
    Ref<SceneObject> developerObject;
    /// Authored: the button a developer presses before start-up goes on; it calls
    /// SetDeveloperConfirmed. A scene without one does not wait (nobody could press it).
    Ref<SceneObject> developerConfirmationButton;
    /// Start-up waits while this is true.
    bool developerConfirmation = false;
    static constexpr const char* NEXT_SCENE_NAME = "Talvor_SecondScene";
    /// The resolution requested (0 until one is).
    int targetWidth = 0;
    int targetHeight = 0;
    /// The change ended, by success or by time-out: only the first of the two goes on.
    bool completed = false;
    /// Authored: the resolution scene's camera, off while the resolution changes.
    Ref<Camera> currentCamera;
    /// Store key of the developer-mode switch of the settings dialog (1: on at next start-up).
    static constexpr const char* DeveloperModeForcedByUserKey = "DeveloperModeForcedByUserKey";
    /// Store key written once a resolution change timed out; while present no change is tried.
    static constexpr const char* RESOLUTION_TIMED_OUT_KEY = "ResolutionAlreadyTimedOut";

    /// Screens wider than this are lowered; the width never goes below it.
    static constexpr int MIN_WIDTH = 800;
    /// The share of the width a lowered screen keeps.
    static constexpr float WIDTH_SHARE = 0.7f;
    /// Seconds a resolution change may take before start-up goes on without it.
    static constexpr float RESOLUTION_TIMEOUT = 2.0f;

    /// The resolution a screen of width x height is lowered to: the larger of MIN_WIDTH and 70 %
    /// of the width, and the height in proportion (integer arithmetic, truncated).
    static void TargetFor(int width, int height, int& outWidth, int& outHeight);

    /// Bound to the confirmation button: start-up goes on and the button hides.
    void SetDeveloperConfirmed();

    void OnCreate() override;
    void OnReady() override;

  private:
    Routine StartCr();
    Routine WaitForResolutionCr();
    Routine TimeOutCr();
    void Finish();
};

class InitialScript : public Component {
  public:
    /// This scene's own name, and the scene it loads.
    static constexpr const char* SCENE_NAME = "Talvor_SecondScene";
    static constexpr const char* NEXT_SCENE_NAME = "Talvor_MainScene";
    /// Seconds before the main scene loads.
    static constexpr float LOAD_DELAY = 0.2f;

    /// Screen sleep as the device sets it, 60 frames per second, quality level 0, vertical
    /// sync on every refresh, multi-touch off, the debug log off outside developer mode, and
    /// room for 500 tweens and 300 sequences.
    static void SetApplicationSettings();

    void OnCreate() override;
    void OnReady() override;

  private:
    Routine LoadMainCr();
};
