#include <gtest/gtest.h>

#include <cmath>

#include "content/look/sky.h"
#include "platform/engine/engine.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/transform.h"

namespace {

SceneObject* Layer(SceneObject& camera, const char* name) {
    for (Transform* t : camera.GetTransform().Children())
        if (t->Object().Name() == name) return &t->Object();
    return nullptr;
}

// Where a layer's heaps are in the camera's view, summed: enough to see them move.
Vec3 Heaps(SceneObject& layer) {
    Vec3 sum;
    for (Transform* t : layer.GetTransform().Children()) sum = sum + t->LocalPosition();
    return sum;
}

TEST(Sky, NearCloudsSlidePastAsTheCameraTravelsAndFarOnesOnlyDrift) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& camera = scene.CreateObject("camera");
    BuildClouds(camera);
    SceneObject* far = Layer(camera, "Clouds");
    SceneObject* nearby = Layer(camera, "NearClouds");
    ASSERT_NE(far, nullptr);
    ASSERT_NE(nearby, nullptr);
    engine.RunFrames(1);
    const Vec3 farBefore = Heaps(*far), nearBefore = Heaps(*nearby);
    // Ten units ahead in a second, as a level's flight goes.
    for (int i = 1; i <= 60; ++i) {
        camera.GetTransform().SetPosition({0, 0, i * 10.0f / 60});
        engine.RunFrame(1.0f / 60);
    }
    const Vec3 farMoved = Heaps(*far) - farBefore, nearMoved = Heaps(*nearby) - nearBefore;
    const float farHeaps = static_cast<float>(far->GetTransform().ChildCount());
    const float nearHeaps = static_cast<float>(nearby->GetTransform().ChildCount());
    // The far heaps keep their distance; the near ones come half the camera's way closer.
    EXPECT_NEAR(farMoved.z / farHeaps, 0, 1e-3f);
    EXPECT_NEAR(nearMoved.z / nearHeaps, -5, 0.2f);
    // Both drift sideways with the wind, the near ones faster.
    EXPECT_GT(farMoved.x / farHeaps, 0.3f);
    EXPECT_GT(nearMoved.x / nearHeaps, farMoved.x / farHeaps);

    // A long flight never takes a heap out of its layer's reach: it comes round again.
    for (int i = 61; i <= 600; ++i) {
        camera.GetTransform().SetPosition({0, 0, i * 10.0f / 60});
        engine.RunFrame(1.0f / 60);
    }
    for (Transform* t : nearby->GetTransform().Children()) {
        EXPECT_GE(t->LocalPosition().z, 25 - 1e-3f);
        EXPECT_LT(t->LocalPosition().z, 125);
    }
}

}  // namespace
