#pragma once
// A headless engine with a physics world, and a component that writes down the contacts its
// object hears.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

using ContactJournal = std::vector<std::string>;

class ContactLog : public Component {
  public:
    explicit ContactLog(ContactJournal& j) : journal(&j) {}
    void OnVolumeEnter(Collider& other) override { Note("enter", other); }
    void OnVolumeExit(Collider& other) override { Note("exit", other); }
    void OnHit(const Collision& hit) override {
        lastHit = hit;
        if (Collider* c = hit.collider.Get()) Note("hit", *c);
    }
    Collision lastHit;

  private:
    void Note(const char* what, Collider& other) {
        journal->push_back(Object().Name() + " " + what + " " + other.Object().Name());
    }
    ContactJournal* journal;
};

class PhysicsTest : public ::testing::Test {
  protected:
    Engine engine;
    std::unique_ptr<PhysicsWorld> world = InstallPhysics(engine);
    Scene& scene = engine.Scenes().Active();
    ContactJournal journal;

    /// One frame holding exactly one fixed step.
    void Step(int count = 1) {
        for (int i = 0; i < count; ++i) engine.RunFrame(Time::FixedDeltaTime());
    }
    SceneObject& Object(const std::string& name, Vec3 at = {}) {
        SceneObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(at);
        return o;
    }
    /// A static trigger box listening for contacts.
    SceneObject& TriggerBox(const std::string& name, Vec3 at, Vec3 size) {
        SceneObject& o = Object(name, at);
        o.Attach<BoxCollider>(size).SetIsVolume(true);
        o.Attach<ContactLog>(journal);
        return o;
    }
    /// A dynamic sphere of radius 0.5, without gravity unless asked.
    SceneObject& Ball(const std::string& name, Vec3 at, bool gravity = false) {
        SceneObject& o = Object(name, at);
        o.Attach<SphereCollider>(0.5f);
        o.Attach<RigidBody>().SetUseGravity(gravity);
        o.Attach<ContactLog>(journal);
        return o;
    }
};
