#pragma once
// Stand-in for the social network's SDK: initialisation with a completion callback, the
// query whether it is initialised, and app-activation reports. It talks to no network.
// Initialisation completes on the next Poll (the app polls once per frame), so the completion
// callback runs later than Init, as a real SDK's would, but deterministically.

#include <functional>

class SocialService {
  public:
    /// Starts initialisation. `onInitComplete` runs on the next Poll whether or not it
    /// succeeded (ask IsInitialized inside it). `onHideGame(isGameShown)` is called when the
    /// SDK covers or uncovers the game with its own interface; the stand-in never does that
    /// by itself. A second Init before completion replaces the callbacks (one completion).
    static void Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame);
    static bool IsInitialized();
    /// Reports that the app was activated. Before initialisation the report is refused with a
    /// warning (as the SDK would), not counted.
    static void ActivateApp();
    /// Completes a pending initialisation and runs its callback. Call once per frame.
    static void Poll();

    /// Number of activations reported since start (or ResetForTest).
    static int ActivationCount();
    /// Whether an initialisation waits for the next Poll.
    static bool InitPending();

    /// Makes the next initialisations fail (IsInitialized stays false).
    static void SetFailForTest(bool fail);
    /// Calls the hide callback as the SDK's own interface would.
    static void SimulateGameShownForTest(bool isGameShown);
    /// Uninitialised, no callbacks, no activations, no failure mode.
    static void ResetForTest();
};
