/*
 * Keeps the studio addresses and hands non-empty ones to the platform; Configure assigns into the
 * existing object, so the public references stay valid.
 */
#include "game/services/talvor_constants.h"

#include "platform/device/debug_log.h"
#include "platform/device/url.h"

void TalvorConstants::Configure(Pages value) {
    pages = std::move(value);
}

bool TalvorConstants::Open(const std::string& url) {
    if (url.empty()) {
        DebugLog::Warning("studio page: no address configured");
        return false;
    }
    return Url::Open(url);
}
