#include "platform/core/run_state.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& Resets() {
    // Built on first use: modules register from their own static initialisers.
    static std::vector<std::function<void()>> resets;
    return resets;
}
}  // namespace

bool RunState::AtReset(std::function<void()> fn) {
    if (fn) Resets().push_back(std::move(fn));
    return true;
}

void RunState::Reset() {
    // By index: a reset may register another (a module first used during a reset).
    auto& resets = Resets();
    for (size_t i = 0; i < resets.size(); ++i) {
        const std::function<void()> fn = resets[i];  // the list may grow while it runs
        fn();
    }
}
