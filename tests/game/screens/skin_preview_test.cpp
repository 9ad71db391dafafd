/*
 * Puts a skin preview on an object with four bare children and checks which of them is switched
 * on. The stored selection decides the first view, and a later change shows without another frame
 * being run. A forced skin changes the view but leaves the store as it was.
 */
#include "game/screens/shop_dialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/data/storage.h"
#include "platform/scene/transform.h"
#include "support/game_scenario.h"

namespace {

using SkinPreviewTest = GameScenario;

// The ids whose models show.
std::vector<int> Shown(SceneObject& models) {
    std::vector<int> ids;
    int i = 0;
    for (Transform* child : models.GetTransform().Children()) {
        if (child->Object().LiveSelf()) ids.push_back(i);
        ++i;
    }
    return ids;
}

TEST_F(SkinPreviewTest, ShowsTheSelectedSkinAndFollowsTheSelection) {
    Storage::SkinHelmet.SetSelected(2);
    SceneObject& models = Active().CreateObject("Helmets");
    for (int i = 0; i < 4; ++i) Active().CreateObject("Helmet", &models.GetTransform());
    auto& preview = models.Attach<SkinPreview_ActiveInactive>();
    engine->RunFrame(Engine::kHeadlessFrame);
    EXPECT_EQ(Shown(models), std::vector<int>{2});

    Storage::SkinHelmet.SetSelected(3);
    EXPECT_EQ(Shown(models), std::vector<int>{3});

    // A gift shown before it is taken leaves the selection alone.
    preview.ForceDisplaySkin(1);
    EXPECT_EQ(Shown(models), std::vector<int>{1});
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 3);
    // Index 9 lies past the four models, 0 to 3, so none is left showing.
    preview.ForceDisplaySkin(9);
    EXPECT_TRUE(Shown(models).empty());

    // Gone, it no longer listens.
    Active().DestroyNow(models);
    // Sends a selection change after the preview is destroyed; a handler left registered would be
    // called on it.
    Storage::SkinHelmet.SetSelected(0);
    EXPECT_EQ(Storage::SkinHelmet.Selected(), 0);
}

}  // namespace
