/*
 * Subscribes to one skin category and redraws on each change of its selection, with the first
 * drawing made once the object is ready.
 */
#include "game/gameplay/skin_preview.h"

#include "game/data/storage.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

void SkinPreview_ActiveInactive::OnCreate() {
    skin = &Storage::FindSkinByType(skinType);
    // Removing first means a second run of this method replaces the handler, so a change still
    // redraws once.
    skin->OnSelectedSkinChanged.Remove(this, &SkinPreview_ActiveInactive::RefreshSkin);
    skin->OnSelectedSkinChanged.Add(this, &SkinPreview_ActiveInactive::RefreshSkin);
}

void SkinPreview_ActiveInactive::OnReady() {
    RefreshSkin();
}

void SkinPreview_ActiveInactive::OnDestroy() {
    if (skin != nullptr) skin->OnSelectedSkinChanged.Remove(this, &SkinPreview_ActiveInactive::RefreshSkin);
}

void SkinPreview_ActiveInactive::RefreshSkin() {
    if (skin != nullptr) ForceDisplaySkin(skin->Selected());
}

void SkinPreview_ActiveInactive::ForceDisplaySkin(int index) {
    int i = 0;
    for (Transform* child : GetTransform().Children()) child->Object().SetActive(i++ == index);
}
