#pragma once
// The advertising network's configuration the game ships with. The facade reads the application
// key from here through its authored field; $UPFLOAT_AD_APP_KEY overrides it at run time.

#include <string_view>

class AdManager;

/// The application key the game uses unless the environment overrides it.
inline constexpr std::string_view AD_NETWORK_APP_KEY = "5e2a9c1f";

/// Gives an AdManager its authored configuration (while building the scene that holds it).
void ConfigureAdManager(AdManager& manager);
