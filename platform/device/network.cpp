/*
 * Reports reachability from the test override when one is set, and otherwise from a fresh scan of
 * the system's network interfaces, which is built only for Linux and Apple targets; elsewhere the
 * answer is NotReachable.
 */
#include "platform/device/network.h"

#if defined(__linux__) || defined(__APPLE__)
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>
#endif

namespace {
std::optional<NetworkReachability>& TestOverride() {
    static std::optional<NetworkReachability> value;
    return value;
}

bool AnyNonLoopbackInterfaceUp() {
#if defined(__linux__) || defined(__APPLE__)
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* a = list; a != nullptr && !found; a = a->ifa_next) {
        // getifaddrs may list an interface without an address, so the pointer is checked before
        // the family is read.
        if (a->ifa_addr == nullptr) continue;
        int family = a->ifa_addr->sa_family;
        if (family != AF_INET && family != AF_INET6) continue;
        unsigned flags = a->ifa_flags;
        // An enabled port with no working link has IFF_UP without IFF_RUNNING and does not count.
        // A match ends the loop through its condition rather than a return, so the list is still
        // freed.
        found = (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    freeifaddrs(list);
    return found;
#else
    return false;
#endif
}
}  // namespace

NetworkReachability Network::Reachability() {
    if (TestOverride()) return *TestOverride();
    return AnyNonLoopbackInterfaceUp() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                       : NetworkReachability::NotReachable;
}

void Network::SetReachabilityForTest(std::optional<NetworkReachability> value) {
    TestOverride() = value;
}
