/*
 * Sets up the ad facade's state: two static events emptied by a RunState reset hook, the
 * load-check times and the application key.
 */
#include "game/services/ad_manager.h"

#include <cstdlib>

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"
#include "platform/time/time.h"

// Defined here, beside their reset, so that every program that uses them also registers it.
Event<AdManager> AdManager::OnVideoReward;
Event<AdManager, RewardedAdState> AdManager::OnVideoRewardStateChanged;
// Defined after both events because statics of one source file are initialised in order of
// definition.
const bool AdManager::eventsReset = RunState::AtReset([] {
    OnVideoReward.Clear();
    OnVideoRewardStateChanged.Clear();
});

void AdManager::OnCreate() {
    SceneSingleton<AdManager>::OnCreate();
    if (!IsRegisteredInstance()) return;
    previousRewardedVideoLoadCheck = Time::GameTime() * 1000.0f;
    previousInterstitialLoadCheck = Time::GameTime() * 1000.0f;
}

void AdManager::Initialize() {
    const char* fromEnvironment = std::getenv(APP_KEY_ENV);
    // getenv returns null for an unset variable, so null is tested before the first character is
    // read; a variable set to an empty value also falls back to configuredAppKey.
    IS_AppKey = fromEnvironment != nullptr && *fromEnvironment != '\0' ? std::string(fromEnvironment)
                                                                       : configuredAppKey;
}

void AdManager::SetAdvertiserTrackingEnabled(bool value) {
    DebugLog::Log(std::string("Trying to set advertiser tracking enabled to ") + (value ? "true" : "false") +
                  " on the social SDK");
    SetAdvertiserTrackingEnabledOnPlatform(value);
}

void AdManager::SetAdvertiserTrackingEnabledOnPlatform(bool /*value*/) {
    DebugLog::Warning("This method only works on real iOS device.");
}
