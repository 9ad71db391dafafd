// What the renderer will draw is found through the scene's kind lists: each kind lists its own
// components and no other, across the scene's objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/effects/particle_effect.h"
#include "platform/effects/rope.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/line_renderer.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene/scene.h"
#include "platform/ui/text.h"

namespace {

using Names = std::vector<std::string>;

template <class T>
Names Visited(Scene& scene, bool includeInactive) {
    Names names;
    scene.Each<T>([&](T& c) { names.push_back(c.Object().Name()); }, includeInactive);
    return names;
}

TEST(DrawnKinds, EachKindVisitsItsOwnComponentsAcrossTheScene) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    SceneObject& a = scene.CreateObject("a");
    a.Attach<SpriteRenderer>();
    a.Attach<MeshRenderer>();
    SceneObject& b = scene.CreateObject("b", &a.GetTransform());
    b.Attach<LineRenderer>();
    b.Attach<Text>();
    b.Attach<MeshRenderer>().SetEnabled(false);  // disabled: still listed, the caller decides
    SceneObject& hidden = scene.CreateObject("hidden");
    hidden.Attach<SpriteRenderer>();
    hidden.Attach<Text>();
    hidden.SetLive(false);
    SceneObject& gone = scene.CreateObject("gone");
    gone.Attach<MeshRenderer>();
    gone.Attach<Camera>();
    scene.Destroy(gone);  // pending: never visited
    SceneObject& e = scene.CreateObject("e");
    e.Attach<ParticleEffect>();
    e.Attach<Rope>();
    e.Attach<Camera>();
    e.Attach<SpriteRenderer>();

    struct Case {
        const char* kind;
        std::function<Names(Scene&, bool)> visit;
        Names active, all;
    };
    const Case cases[] = {
        {"sprite", Visited<SpriteRenderer>, {"a", "e"}, {"a", "hidden", "e"}},
        {"mesh", Visited<MeshRenderer>, {"a", "b"}, {"a", "b"}},
        {"line", Visited<LineRenderer>, {"b"}, {"b"}},
        {"text", Visited<Text>, {"b"}, {"b", "hidden"}},
        {"camera", Visited<Camera>, {"e"}, {"e"}},
        {"particles", Visited<ParticleEffect>, {"e"}, {"e"}},
        {"rope", Visited<Rope>, {"e"}, {"e"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.visit(scene, false), c.active) << c.kind;
        EXPECT_EQ(c.visit(scene, true), c.all) << c.kind << ", inactive included";
    }
}

// The main camera is the first camera added that is enabled on an active object with the tag,
// in the loaded scene before the kept one.
TEST(DrawnKinds, MainCameraIsTheFirstTaggedLiveCamera) {
    Engine engine;
    Scene& scene = engine.Scenes().Active();
    auto camera = [&](const std::string& name, const std::string& tag) -> Camera& {
        SceneObject& o = scene.CreateObject(name);
        o.SetTag(tag);
        return o.Attach<Camera>();
    };
    SceneObject& late = scene.CreateObject("late");  // made first, its camera added last
    late.SetTag("MainCamera");
    Camera& kept = camera("kept", "MainCamera");
    engine.Scenes().KeepAcrossLoads(kept.Object());
    camera("side", "");
    camera("off", "MainCamera").SetEnabled(false);
    camera("hidden", "MainCamera").Object().SetLive(false);
    Camera& main = camera("main", "MainCamera");
    Camera& lateCamera = late.Attach<Camera>();

    EXPECT_EQ(Camera::Main(), &main);
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &lateCamera);
    late.SetLive(false);
    EXPECT_EQ(Camera::Main(), &kept) << "the kept scene's camera when the loaded one has none";
}

}  // namespace
