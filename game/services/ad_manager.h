#pragma once
// The advertising facade. This build shows no advertisement: every query answers that nothing
// is loaded and every request does nothing, so the reward screens grant their rewards at once.
// Each reward screen sets RewardedAdType to its kind and calls its own handler, the handler it
// also subscribes to OnVideoReward; a handler acts only on its own kinds.

#include <string>

#include "game/core/scene_singleton.h"
#include "platform/event/event.h"

enum class RewardedAdType {
    LVL_FINISHED_X_MONEY = 0,
    LVL_FINISHED_CLAIM_GIFT = 1,
    BUY_MORE_CHEST_KEYS = 2,
    SHOP_EXTRA_GEMS = 3,
};

enum class RewardedAdState { LOADED = 0, NOT_LOADED = 1 };

enum class AdType { REWARDED_VIDEO = 0, INTERSTITIAL = 1, BANNER = 2 };

class AdManager : public SceneSingleton<AdManager> {
  public:
    /// Subscribed by the reward screens; the facade never raises it. Emptied when an engine
    /// starts or ends.
    static Event<AdManager> OnVideoReward;
    /// No subscriber; never raised.
    static Event<AdManager, RewardedAdState> OnVideoRewardStateChanged;

    bool videoRewarded = false;
    bool videoClosed = false;
    bool videoError = false;
    std::string REWARDED_ID;
    /// Milliseconds of game time.
    float previousRewardedVideoLoadCheck = 0;
    float previousRewardedVideoLoadSuccess = 0;
    static constexpr float REWARDED_VIDEO_LOAD_CHECK_INTERVAL_MS = 10000;
    static constexpr float REWARED_VIDEO_NOT_LOADING_THRESHOLD = 12000;
    /// Milliseconds of game time.
    float previousInterstitialLoadCheck = 0;
    float previousInterstitialLoadSuccess = 0;
    static constexpr float INTERSTITIAL_LOAD_CHECK_INTERVAL_MS = 30000;
    static constexpr float INTERSTITIAL_NOT_LOADING_THRESHOLD = 30000;
    bool videoRewardStateChanged = false;
    RewardedAdState rewardedAdState = RewardedAdState::LOADED;

    /// The reward kind of the current request; set by a screen before it grants a reward.
    ::RewardedAdType RewardedAdType = ::RewardedAdType::LVL_FINISHED_X_MONEY;

    /// Environment variable that overrides the configured application key.
    static constexpr const char* APP_KEY_ENV = "UPFLOAT_AD_APP_KEY";
    /// Authored by the scene builder from the content configuration: the ad network's
    /// application key used unless UPFLOAT_AD_APP_KEY is set.
    std::string configuredAppKey;

    /// Registers the single instance and stores the game time (ms) in both load-check times.
    void OnCreate() override;

    /// Stores the ad network's application key: $UPFLOAT_AD_APP_KEY when set and not empty,
    /// otherwise configuredAppKey. Nothing in the game calls it.
    void Initialize();
    /// The key Initialize stored (empty before).
    const std::string& AppKey() const { return IS_AppKey; }

    void ToggleBanner(bool /*show*/) {}
    bool IsInterstitialLoaded() const { return false; }
    void ShowInterstitial() {}
    bool IsRewardedVideoLoaded() const { return false; }
    /// Whether a video was shown: never.
    bool ShowRewardedVideo() { return false; }

    /// Logs the attempt; on this platform the setter only warns.
    static void SetAdvertiserTrackingEnabled(bool value);

  private:
    void RequestBanner() {}
    void RequestInterstitial() {}
    static void SetAdvertiserTrackingEnabledOnPlatform(bool value);
    /// Drops the subscribers of both events when an engine starts or ends.
    static const bool eventsReset;

    std::string IS_RewardedVideo_Placement_Id;
    std::string IS_Interstitial_Placement_Id;
    std::string IS_Banner_Placement_Id;
    std::string IS_AppKey;
};
