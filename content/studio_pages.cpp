/*
 * Hands the page addresses to TalvorConstants in one call, each copied from its string_view into a
 * std::string and matched by field name.
 */
#include "content/studio_pages.h"

#include <string>

#include "game/services/talvor_constants.h"

void ConfigureStudioPages() {
    TalvorConstants::Configure({
        .website = std::string(STUDIO_WEBSITE_URL),
        .privacyPolicy = std::string(STUDIO_PRIVACY_POLICY_URL),
        .termsOfService = std::string(STUDIO_TERMS_OF_SERVICE_URL),
        .socialPage = std::string(STUDIO_SOCIAL_PAGE_URL),
        .photoPage = std::string(STUDIO_PHOTO_PAGE_URL),
    });
}
