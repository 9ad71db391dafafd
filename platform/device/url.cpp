/*
 * Checks an address, logs it and passes it to the test opener or to SDL. Open calls IsAcceptable
 * first, so both openers receive only addresses that passed it. A refused address is logged
 * through Printable instead of as it came. Without a test opener, opening needs SDL 2.0.14 or
 * newer and a running video subsystem; otherwise Open returns false.
 */
#include "platform/device/url.h"

#include <SDL.h>

#include "platform/device/debug_log.h"

namespace {
Url::Opener& TestOpener() {
    static Url::Opener opener;
    return opener;
}

// Only s is lowered, so the prefix must already be in lower case. The ASCII arithmetic keeps the
// result independent of the locale.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// For log lines: what a rejected address looked like, without letting it break the line.
std::string Printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 120)) {
        auto u = static_cast<unsigned char>(c);
        out += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    if (s.size() > 120) out += "...";
    return out;
}
}  // namespace

bool Url::IsAcceptable(std::string_view url) {
    if (url.empty() || url.size() > kMaxLength) return false;
    for (char c : url) {
        auto u = static_cast<unsigned char>(c);
        // Leaves 0x21 to 0x7e, so the space, which Printable keeps, is refused here.
        if (u <= 0x20 || u >= 0x7f) return false;
    }
    size_t rest;
    if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    std::string_view authority = url.substr(rest);
    // Cut at the path, query or fragment before looking for '@', since one further on does not
    // mark user info.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    // The last '@' ends the user info: "a@b:80" leaves "b:80", while "a@:80" leaves ":80", whose
    // host turns out empty and is refused.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    std::string_view host = authority;
    // A bracketed IPv6 host contains colons itself, so it must be handled before the cut at ':'
    // below. For "[]" the closing bracket is at 1, which means an empty host.
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos || close == 1) return false;
        return true;
    }
    host = host.substr(0, host.find(':'));
    return !host.empty();
}

bool Url::Open(std::string_view url) {
    if (!IsAcceptable(url)) {
        DebugLog::Warning("Url: refused to open \"" + Printable(url) +
                          "\" (only plain http and https addresses)");
        return false;
    }
    // SDL_OpenURL takes a null-terminated string, which a string_view does not promise, hence the
    // copy.
    std::string address(url);
    DebugLog::Log("Url: opening " + address);
    // Comes before the video check, so tests get the opener's result without a window.
    if (TestOpener()) return TestOpener()(address);
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        DebugLog::Log("Url: no window; not opened");
        return false;
    }
    if (SDL_OpenURL(address.c_str()) != 0) {
        DebugLog::Warning(std::string("Url: the system could not open it: ") + SDL_GetError());
        return false;
    }
    return true;
#else
    DebugLog::Warning("Url: this SDL cannot open addresses");
    return false;
#endif
}

void Url::SetOpenerForTest(Opener opener) {
    TestOpener() = std::move(opener);
}
