/*
 * Builds a template's prototype on first request, then hands back that same object.
 */
#include "platform/scene/template.h"

#include "platform/scene/scene.h"

Template::Template(std::string n, Builder b) : name(std::move(n)), build(std::move(b)) {}

Template::~Template() = default;

const SceneObject& Template::Prototype() const {
    if (!prototype) {
        inert = std::make_unique<Scene>("prototype:" + name, true);
        // If the builder throws, prototype stays null and the next call retries in a new scene.
        prototype = &build(*inert);
        prototype->SetName(name);
    }
    return *prototype;
}
