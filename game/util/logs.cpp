#include "game/util/logs.h"

#include "platform/core/run_state.h"
#include "platform/device/debug_log.h"

// Defined here, beside its reset, so that every program that uses it also registers it.
bool Logs::DEBUG = false;

namespace {
// Set for a run by the game manager; the next run decides again.
const bool logsReset = RunState::AtReset([] { Logs::DEBUG = false; });
}  // namespace

void Logs::D(std::string_view message) {
    if (DEBUG) DebugLog::Log(message);
}

void Logs::I(std::string_view message) {
    DebugLog::Log(message);
}
