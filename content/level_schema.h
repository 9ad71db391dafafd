#pragma once
// The kinds of course object a level file may hold, each with its authored fields, and where
// the game's levels live. The fields keep the names the game's classes give them.
//
// The kinds (CourseSchema()): gate, balloon_group (children balloon), death_zone, fan,
// spiked_pole, jump_pad, glass_wall, big_fall_trigger, speed_trigger, scenery_hider (children
// block), course_text, gem, gem_row and gem_arc (read into gems), key (at most one), finish (one
// in every level), prize_room and gem_area (gem children), secret_trigger (at most one) and block
// (scenery). Courses run along +z from the character's start at the origin, in a lane of
// |x| <= COURSE_LANE_HALF_WIDTH, laid out for COURSE_FORWARD_SPEED; the character's template uses
// the same two values.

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
