#pragma once
// Shows the selected skin on a character: its object's children are one model per skin id, in
// id order, and only the selected one is active.

#include "game/data/skin.h"
#include "platform/scene/component.h"

class SkinPreview_ActiveInactive : public Component {
  public:
    SkinType skinType = SkinType::PLAYER_HELMET;
    /// The category of skinType, looked up at creation; lives for the whole run.
    Skin* skin = nullptr;

    /// Looks up the category and subscribes to its selection changes (once).
    void OnCreate() override;
    void OnReady() override;
    void OnDestroy() override;

    /// Shows the child of the selected id, hides the others.
    void RefreshSkin();
    /// Shows the child of index without changing the selection (a gift shown before it is
    /// taken); an index without a child shows none.
    void ForceDisplaySkin(int index);
};
