#pragma once
// The bunch's strings as drawn: every balloon's string runs from its knot down to the
// character's hands, so the bunch reads as one handful of strings held up, not a spray of them
// meeting somewhere beside the cluster.

#include "platform/scene/component.h"
#include "platform/scene/scene_object.h"

/// On the character (beside its BalloonController): late in every frame, places the grip between
/// the hands of the figure under Model ("Hand" parts), a little above them (an object of its
/// own under the character), and ties the string of each balloon still held that is not tied
/// yet from just under the balloon to the grip (Balloon::StringEnd; the string's ends follow the
/// knot and the grip). Without hands, strings are left as they are.
class BunchStrings : public Component {
  public:
    /// The figure's model (its hands are found under it on first use).
    Ref<SceneObject> Model;

    void OnLateFrame() override;

  private:
    Ref<SceneObject> hands[2];
    Ref<SceneObject> grip;
    bool searched = false;
};
