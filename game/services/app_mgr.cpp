/*
 * Counts every reachability answer except NotReachable as an internet connection.
 */
#include "game/services/app_mgr.h"

#include "platform/device/network.h"

bool AppMgr::HasInternetConnection() const {
    return Network::Reachability() != NetworkReachability::NotReachable;
}
