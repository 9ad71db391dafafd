#include "platform/ui/text.h"

#include <cmath>

#include "platform/device/debug_log.h"
#include "platform/scene/scene_object.h"

void Text::SetFontSize(float pixels) {
    if (!std::isfinite(pixels) || pixels <= 0) {
        DebugLog::Warning("Text: font size " + std::to_string(pixels) + " ignored on " + Object().Name());
        return;
    }
    fontSize = pixels;
}
