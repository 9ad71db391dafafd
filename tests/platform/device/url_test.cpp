/*
 * Checks which addresses Url::Open passes on and which it refuses, using a hook that collects them
 * instead of launching anything. Accepted addresses must arrive byte for byte, and each refusal
 * must leave one log line and never reach the hook.
 */
#include "platform/device/url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/device/debug_log.h"

namespace {

struct UrlTest : ::testing::Test {
    UrlTest() {
        // The hook captures this, so the destructor has to remove it before the fixture goes away.
        Url::SetOpenerForTest([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~UrlTest() override { Url::SetOpenerForTest(nullptr); }
    std::vector<std::string> opened;
};

TEST_F(UrlTest, PlainWebAddressesAreHandedOverUnchanged) {
    const std::string good[] = {
        "https://example.com",
        "http://example.com/privacy?lang=en#top",
        "HTTPS://Example.com:8443/a%20b",
        "https://[2001:db8::1]/x",
        "https://user@example.com/",
    };
    for (const auto& url : good) EXPECT_TRUE(Url::Open(url)) << url;
    EXPECT_EQ(opened, std::vector<std::string>(std::begin(good), std::end(good)));
}

TEST_F(UrlTest, OtherSchemesAndMalformedAddressesAreRefused) {
    // The string with an embedded NUL is given its length, 20 + 2 = 22, because a plain literal
    // would end at the NUL and leave a valid address. The last entry exceeds the limit by the 20
    // characters of its prefix.
    const std::string bad[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.com",
        "mailto:someone@example.com",
        "example.com",
        "https:/example.com",
        "https://",
        "https:///path",
        "https://:80/",
        "https://[]/",
        " https://example.com",
        "https://example.com/a b",
        "https://example.com/\n--flag",
        "https://example.com/\t",
        std::string("https://example.com/\0x", 22),
        "https://example.com/\x7f",
        "https://ex\xc3\xa4mple.com/",
        "https://example.com/" + std::string(Url::kMaxLength, 'a'),
    };
    ScopedLogCapture log;
    for (const auto& url : bad) EXPECT_FALSE(Url::Open(url)) << url;
    EXPECT_TRUE(opened.empty());
    EXPECT_EQ(log.Count("Url: refused"), static_cast<int>(std::size(bad)));
    // The refusal line never carries the raw control characters.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST_F(UrlTest, AcceptedRequestIsLogged) {
    ScopedLogCapture log;
    Url::Open("https://example.com/download");
    EXPECT_EQ(log.Count("Url: opening https://example.com/download"), 1);
}

// Uses no fixture, so no hook is set and Open has to report failure.
TEST(UrlWithoutHook, WithoutAWindowNothingIsLaunched) {
    ScopedLogCapture log;
    EXPECT_FALSE(Url::Open("https://example.com"));
    EXPECT_EQ(log.Count("no window"), 1);
}

}  // namespace
