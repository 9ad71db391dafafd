#include "game/core/const.h"

#include <gtest/gtest.h>

#include "content/const_asset.h"
#include "platform/device/debug_log.h"
#include "platform/engine/engine.h"

namespace {

// Each test is a run of its own: the cache and the warn-once line start fresh with the engine.
struct ConstTest : ::testing::Test {
    Engine engine;
};

TEST_F(ConstTest, IsFoundOnceLoadedAndThenCached) {
    // Before any asset is loaded the accessors read empty groups and say so once.
    {
        ScopedLogCapture log;
        EXPECT_EQ(Const::Instance(), nullptr);
        EXPECT_TRUE(Const::Colors().BalloonColors.empty());
        EXPECT_TRUE(Const::Colors().BalloonColors.empty());
        EXPECT_EQ(log.Count("not loaded"), 1);
    }
    auto asset = MakeConstAsset();
    LoadedAssets::Add(asset);
    Const* first = Const::Instance();
    EXPECT_EQ(first, asset.get());
    EXPECT_EQ(Const::Instance(), first);
    // A second asset of the class does not replace the cached first one.
    auto other = MakeConstAsset();
    LoadedAssets::Add(other);
    EXPECT_EQ(Const::Instance(), first);
}

TEST_F(ConstTest, AuthoredValuesMeetWhatTheirReadersNeed) {
    auto asset = MakeConstAsset();
    LoadedAssets::Add(asset);
    const auto& colors = Const::Colors();
    EXPECT_GE(colors.BalloonColors.size(), 1u);
    for (const auto* palette : {&colors.multiplierBoxes1, &colors.multiplierBoxes2, &colors.multiplierBoxes3})
        EXPECT_GE(palette->size(), 2u);
    // Warp curves start and end at rest so the looping wobble has no seam.
    for (const auto* curve : {&Const::Curves().warpX, &Const::Curves().warpY}) {
        EXPECT_FLOAT_EQ(curve->Evaluate(0), 0);
        EXPECT_FLOAT_EQ(curve->Evaluate(1), 0);
    }
    EXPECT_FLOAT_EQ(Const::Curves().linear.Evaluate(0.25f), 0.25f);
}

}  // namespace
