#pragma once
// Opening a web address in the system's browser. The address goes to SDL's URL opener and
// never through a shell; only well-formed http and https addresses are accepted.

#include <functional>
#include <string>
#include <string_view>

class Url {
  public:
    /// Asks the system to open `url`. Returns true when the request was handed over. Refused,
    /// with one warning: anything but http:// or https:// with a host, characters outside
    /// printable ASCII (control characters, spaces, raw non-ASCII bytes: percent-encode
    /// them), more than kMaxLength characters. Without a window (headless, tests) the request
    /// is only logged and false is returned.
    static bool Open(std::string_view url);
    /// The check Open applies.
    static bool IsAcceptable(std::string_view url);
    static constexpr size_t kMaxLength = 2048;

    /// While set, accepted addresses go to `opener` (its result is Open's) instead of the
    /// system; an empty function restores the system opener.
    using Opener = std::function<bool(const std::string&)>;
    static void SetOpenerForTest(Opener opener);
};
