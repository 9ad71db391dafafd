#pragma once
// The levels a person plays, written as the autoplay writes its own: one line per finished
// level (AutoplayResult::Line), so a run played by hand and its replay can be compared line for
// line. It only watches: it never touches the input or the interface.
//
// A level's line is complete once the player has left what its end opened, when the next level
// starts loading (or as the watch ends with the run): gems are what the character collected,
// credited what the gem balance gained from the level's start until then (the win's gems, a
// claimed multiplier, opened chests; less anything bought meanwhile).

#include <cstdint>
#include <functional>
#include <string>

#include "game/autoplay/autoplay_runner.h"
#include "platform/scene/component.h"

class LevelWatch : public Component {
  public:
    explicit LevelWatch(std::function<void(const std::string&)> report) : report(std::move(report)) {}

    void OnCreate() override;
    void OnDestroy() override;

  private:
    void OnLevelBegin();
    void OnLevelWin();
    void OnLevelFail();
    void OnLevelEnded(bool won);
    void OnBeforeLevelLoaded();
    void Report();

    std::function<void(const std::string&)> report;
    AutoplayResult current;
    double startedAt = 0;
    int64_t balanceAtStart = 0;
    bool playing = false;
    bool pending = false;  // an ended level not yet reported
};
