#pragma once
// The kinds of course object a level file may hold, each with its authored fields, and where
// the game's levels live. The fields keep the names the game's classes give them.

#include <filesystem>

#include "game/core/level_data.h"
#include "platform/resources/resources.h"

/// The character's values the courses are laid out for (its template must agree): the lane's
/// half-width and the forward speed in the air, in units and units per second.
inline constexpr float COURSE_LANE_HALF_WIDTH = 4.5f;
inline constexpr float COURSE_FORWARD_SPEED = 14.0f;

/// Every kind of course object, with its fields and the rules between them.
const LevelSchema& CourseSchema();

/// The levels folder of the content root (<content>/levels).
inline std::filesystem::path LevelsFolder() {
    return Resources::ContentRoot() / "levels";
}
