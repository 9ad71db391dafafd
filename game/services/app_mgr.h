#pragma once
// Device-level questions of the game: internet reachability and the (empty) interstitial check.

#include "game/core/scene_singleton.h"

class AppMgr : public SceneSingleton<AppMgr> {
  public:
    /// True when the platform reports the internet reachable by carrier data or local network.
    bool HasInternetConnection() const;
    /// Does nothing: no interstitial advertisement is ever shown.
    void CheckInterstitialAd() {}
};
