#pragma once
// The studio's web addresses. They are configuration: the content sets them at start-up
// (ConfigureStudioPages in content/), and the game reads them here and opens them only through
// the platform's URL opener, never a shell.

#include <string>

class TalvorConstants {
  public:
    TalvorConstants() = delete;

    struct Pages {
        std::string website;
        std::string privacyPolicy;
        std::string termsOfService;
        std::string socialPage;
        std::string photoPage;
    };
    /// Sets every address (the content does this once, before any scene loads).
    static void Configure(Pages value);

  private:
    static inline Pages pages;

  public:
    /// The studio's home page.
    static inline const std::string& TALVOR_WEBSITE_URL = pages.website;
    /// The privacy policy page; the settings dialog opens it.
    static inline const std::string& TALVOR_PRIVACY_POLICY_URL = pages.privacyPolicy;
    /// The terms of service page.
    static inline const std::string& TALVOR_TERMS_OF_SERVICE_URL = pages.termsOfService;
    /// The studio's page on a social network; the settings dialog opens it.
    static inline const std::string& TALVOR_FB_PAGE_URL = pages.socialPage;
    /// The studio's page on a photo-sharing network; the settings dialog opens it.
    static inline const std::string& TALVOR_IG_PAGE_URL = pages.photoPage;

    /// Opens one of the addresses in the system's browser through Url::Open (http and https
    /// only); an address not configured is refused with one log line. True when handed over.
    static bool Open(const std::string& url);
};
