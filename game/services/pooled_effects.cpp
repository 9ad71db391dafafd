/*
 * Times each pooled effect from its hand-out, restarting at zero because copies are reused, and
 * returns it to GamePool.
 */
#include "game/services/pooled_effects.h"

#include "game/services/game_pool.h"
#include "platform/time/time.h"

void TimedGamePoolItem::OnSpawned() {
    PoolableObject::OnSpawned();
    timer = 0;
}

void TimedGamePoolItem::OnFrame() {
    timer += Time::DeltaTime();
    if (timer > LifeTime)
        if (GamePool* pool = GamePool::Instance.Get()) pool->Despawn(Object());
}
