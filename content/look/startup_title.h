#pragma once
// The start-up screen: the sky's gradient and the game's title, from the first frame until the
// main scene's load cover has come in over them, so the start-up never shows the character in
// an empty sky before its first level is there.

#include "platform/scene/component.h"

class Scene;
class Transform;

/// On the title's canvas (kept across loads): once the main scene is running and its load
/// cover stands fully in, or LONGEST real seconds after the main scene arrived (a scene without
/// a cover), the title takes itself away.
class StartupTitle : public Component {
  public:
    static constexpr float LONGEST = 3.0f;

    void OnCreate() override;
    void OnFrame() override;

  private:
    float mainSince = -1;
};

/// The start-up's card under parent (a rect it fills): the sky's gradient in bands and the title
/// over its shadow. The load cover wears it too, so no load shows an empty sky.
void BuildSkyCard(Scene& scene, Transform& parent);

/// Builds the title's canvas in scene (the first scene of the start-up), above the game's own
/// screens and below its load cover.
void BuildStartupTitle(Scene& scene);
