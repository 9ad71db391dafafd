#include "game/util/logs.h"

#include "platform/device/debug_log.h"

void Logs::D(std::string_view message) {
    if (DEBUG) DebugLog::Log(message);
}

void Logs::I(std::string_view message) {
    DebugLog::Log(message);
}
