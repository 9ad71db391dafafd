#pragma once
// One counter for the versions of every rect and canvas, so a version never repeats.

#include <cstdint>

uint64_t NextLayoutVersion();
