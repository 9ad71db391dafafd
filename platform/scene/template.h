#pragma once
// A template is what instantiation copies: a named builder that assembles a fresh object tree
// in the scene it is given. Its prototype (one copy built in an inert scene whose hooks never
// run) lets code read a template's authored fields without instantiating it.

#include <functional>
#include <memory>
#include <string>

class Scene;
class SceneObject;

class Template {
  public:
    using Builder = std::function<SceneObject&(Scene&)>;
    Template(std::string name, Builder build);
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    const std::string& Name() const { return name; }
    /// Runs the builder in the given scene; prefer Scene::Make, which also runs hooks.
    SceneObject& Build(Scene& scene) const { return build(scene); }
    /// A copy built once in an inert scene: read its components, never change them.
    const SceneObject& Prototype() const;

  private:
    std::string name;
    Builder build;
    mutable std::unique_ptr<Scene> inert;
    mutable SceneObject* prototype = nullptr;
};
