/*
 * Checks when an installed interface object stops being reachable, and that uninstalling some
 * other object changes nothing.
 */
#include "game/core/interface_seam.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/engine.h"

namespace {

class Counter : public InLevelGemCounter {
  public:
    void SetCurrencyDuringGame(std::string_view) override {}
};

TEST(InterfaceHook, AnInstalledObjectReadsAsNoneOnceItsOwnerDiesOrTheRunEnds) {
    Counter counter;
    // Held by pointer so that it can end while the counter itself lives on; the hook must follow
    // the owner.
    auto owner = std::make_unique<Lifetime>();
    InterfaceHook<InLevelGemCounter>::Install(counter, *owner);
    EXPECT_EQ(InterfaceHook<InLevelGemCounter>::Get(), &counter);
    owner.reset();
    EXPECT_EQ(InterfaceHook<InLevelGemCounter>::Get(), nullptr);

    Lifetime longLived;
    Counter other;
    InterfaceHook<InLevelGemCounter>::Install(other, longLived);
    InterfaceHook<InLevelGemCounter>::Uninstall(counter);  // not the installed one: no effect
    EXPECT_EQ(InterfaceHook<InLevelGemCounter>::Get(), &other);
    { Engine engine; }  // a new run forgets the last one's interface
    // Both longLived and other are still alive, so the engine's run alone cleared the hook.
    EXPECT_EQ(InterfaceHook<InLevelGemCounter>::Get(), nullptr);
}

}  // namespace
