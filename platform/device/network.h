#pragma once
// Whether the internet can be reached, as far as the device can tell without sending anything.

#include <optional>

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Network {
  public:
    /// On a desktop: reachable by local network when some interface other than loopback is
    /// up and has an address; carrier data never applies. Asked at each call.
    static NetworkReachability Reachability();
    /// Makes Reachability answer `value` (nullopt: ask the device again).
    static void SetReachabilityForTest(std::optional<NetworkReachability> value);
};
