/*
 * Overwrites an ad manager's configured application key with the compiled-in default.
 */
#include "content/ad_network_config.h"

#include <string>

#include "game/services/ad_manager.h"

void ConfigureAdManager(AdManager& manager) {
    manager.configuredAppKey = std::string(AD_NETWORK_APP_KEY);
}
