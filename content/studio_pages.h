#pragma once
// The studio's web pages the game links to. Placeholders on example.org until the product has
// pages of its own; the settings dialog opens them through the platform's URL opener.

#include <string_view>

inline constexpr std::string_view STUDIO_WEBSITE_URL = "https://www.example.org/";
inline constexpr std::string_view STUDIO_PRIVACY_POLICY_URL = "https://www.example.org/privacy-policy";
inline constexpr std::string_view STUDIO_TERMS_OF_SERVICE_URL = "https://www.example.org/terms-of-service";
inline constexpr std::string_view STUDIO_SOCIAL_PAGE_URL = "https://social.example.org/upfloat";
inline constexpr std::string_view STUDIO_PHOTO_PAGE_URL = "https://photos.example.org/upfloat";

/// Gives TalvorConstants these addresses.
void ConfigureStudioPages();
