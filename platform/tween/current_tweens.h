#pragma once
// Which tween engine code without an engine of its own animates on. The running Engine installs
// its tween engine for as long as it exists; tests and tools may install their own.
//
//   TweenEngine tweens;
//   CurrentTweensScope installed(tweens);  // CurrentTweens() is `tweens` until this scope ends

class TweenEngine;

/// Makes a tween engine the current one while the scope lives; the one current before comes
/// back when it ends. Scopes may end in any order: the current engine is always the one of
/// the newest scope still alive. The engine must outlive its scope.
class CurrentTweensScope {
  public:
    explicit CurrentTweensScope(TweenEngine& engine);
    ~CurrentTweensScope();
    CurrentTweensScope(const CurrentTweensScope&) = delete;
    CurrentTweensScope& operator=(const CurrentTweensScope&) = delete;

  private:
    friend TweenEngine* CurrentTweensOrNull();
    TweenEngine* engine;
    CurrentTweensScope* older;  // the scope installed before this one
};

/// The installed tween engine (the running Engine's). Without one it logs an error and returns
/// an engine that never updates, so the tweens made there never play.
TweenEngine& CurrentTweens();
/// The installed tween engine, or nullptr.
TweenEngine* CurrentTweensOrNull();
