#pragma once
// Loose balloons in the course: the colour of a group of them. The loose balloon itself
// (BalloonCollectible, in course_objects.h) swings on its pivot, its parent transform.

#include <vector>

#include "game/gameplay/course_objects.h"
#include "platform/scene/component.h"

class CollectibleBalloonMaterialSetter : public Component {
  public:
    /// The loose balloons of the group.
    std::vector<Ref<BalloonCollectible>> Balloons;
    /// Index into Const's Colors.BalloonColors (authored).
    int ColorIndex = 0;

    /// Refills Balloons with every BalloonCollectible among the children (authoring time).
    void CollectBalloons();
    /// Collects the balloons if none are listed yet (a level's tree is complete by now), then
    /// writes the group's colour into "_BaseColor" of each listed balloon's renderer, before any
    /// balloon's first frame (a balloon's own BalloonMaterialRandomizer, which starts then, has
    /// the last word). An index outside the configured colours is logged and colours nothing.
    void OnCreate() override;
};
