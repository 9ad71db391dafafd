#pragma once
// Base of every pooled item: how many copies a pool makes of its template, and the hooks that
// tell a copy it was handed out or taken back.

#include "platform/scene/component.h"

class PoolableObject : public Component {
  public:
    /// Authored: copies made when the pool starts.
    int poolCount = 5;
    /// Authored: whether a waiting copy is deactivated in the game pool (otherwise it stays
    /// active, parked far away).
    bool poolDeactivation = true;

    /// Runs each time the copy is handed out, after it was brought back.
    virtual void OnSpawned() {}
    /// Runs each time the copy is taken back, and once when it is first made.
    virtual void OnDespawned() {}
};
