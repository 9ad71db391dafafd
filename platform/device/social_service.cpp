/*
 * Imitates an SDK that starts up asynchronously. Init only stores the callbacks and marks itself
 * pending; the next Poll settles the outcome and runs the completion callback. ActivateApp counts
 * only after that has succeeded, so the working order is Init, Poll, ActivateApp. The hide
 * callback stays stored after completion and runs only through SimulateGameShownForTest.
 */
#include "platform/device/social_service.h"

#include "platform/device/debug_log.h"

namespace {
struct SocialState {
    bool initialized = false;
    bool pending = false;
    bool failNext = false;
    int activations = 0;
    std::function<void()> onInitComplete;
    std::function<void(bool)> onHideGame;
};
SocialState& State() {
    static SocialState state;
    return state;
}
}  // namespace

void SocialService::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideGame) {
    SocialState& s = State();
    // Only a warning: the new callbacks still replace the old ones, so the first onInitComplete
    // never runs.
    if (s.pending) DebugLog::Warning("SocialService: Init called again before the first one completed");
    s.pending = true;
    s.onInitComplete = std::move(onInitComplete);
    s.onHideGame = std::move(onHideGame);
}

bool SocialService::IsInitialized() {
    return State().initialized;
}

void SocialService::ActivateApp() {
    SocialState& s = State();
    if (!s.initialized) {
        DebugLog::Warning("SocialService: app activation before initialisation ignored");
        return;
    }
    ++s.activations;
    DebugLog::Log("SocialService: app activated");
}

void SocialService::Poll() {
    SocialState& s = State();
    if (!s.pending) return;
    // Cleared before the callback runs, so an Init made inside it stays pending for the following
    // Poll.
    s.pending = false;
    // Success sticks: once initialised, a later Init leaves the flag true even with failNext set.
    // failNext is not cleared here, so failures go on until SetFailForTest(false) or ResetForTest.
    if (!s.initialized) s.initialized = !s.failNext;
    // Moved out first: the callback may call Init again, which sets a new one.
    auto callback = std::move(s.onInitComplete);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
    s.onInitComplete = nullptr;
    if (callback) callback();
}

int SocialService::ActivationCount() {
    return State().activations;
}
bool SocialService::InitPending() {
    return State().pending;
}
void SocialService::SetFailForTest(bool fail) {
    State().failNext = fail;
}

void SocialService::SimulateGameShownForTest(bool isGameShown) {
    // Copied: the callback may replace itself through Init.
    auto callback = State().onHideGame;
    if (callback) callback(isGameShown);
}

void SocialService::ResetForTest() {
    State() = SocialState{};
}
