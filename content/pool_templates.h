#pragma once
// Templates of the pooled effects, registered in the pools' resource folders.

/// Registers "PopParticlePool" and "SmokeExplosionPool" in "GamePoolPrefabs". Call once per
/// resource registry (a second call is refused with log lines by the registry).
void RegisterPoolTemplates();
