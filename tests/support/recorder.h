#pragma once
// A component that writes every hook it receives into a shared journal, for order tests.

#include <string>
#include <vector>

#include "platform/scene/scene_object.h"

using Journal = std::vector<std::string>;

class Recorder : public Component {
  public:
    Recorder(Journal& j, std::string n) : journal(&j), name(std::move(n)) {}
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void FixedUpdate() override { Note("FixedUpdate"); }
    void Update() override { Note("Update"); }
    void LateUpdate() override { Note("LateUpdate"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    Journal* journal;
    std::string name;

  private:
    void Note(const char* hook) { journal->push_back(name + "." + hook); }
};
