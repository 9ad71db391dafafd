/*
 * Turns hook calls into strings such as "a.OnCreate"; recorders sharing one journal leave their
 * calls interleaved in the order they happened.
 */
#pragma once
// A component that writes every hook it receives into a shared journal, for order tests.

#include <string>
#include <vector>

#include "platform/scene/scene_object.h"

using Journal = std::vector<std::string>;

class Recorder : public Component {
  public:
    Recorder(Journal& j, std::string n) : journal(&j), name(std::move(n)) {}
    void OnCreate() override { Note("OnCreate"); }
    void OnEnable() override { Note("OnEnable"); }
    void OnReady() override { Note("OnReady"); }
    void OnStep() override { Note("OnStep"); }
    void OnFrame() override { Note("OnFrame"); }
    void OnLateFrame() override { Note("OnLateFrame"); }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }

    // Not owned. It must outlive the component, because OnDestroy still writes to it.
    Journal* journal;
    std::string name;

  private:
    void Note(const char* hook) { journal->push_back(name + "." + hook); }
};
