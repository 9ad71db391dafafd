#pragma once
// The course objects built from level files: a table from a kind of the level schema to the
// function that gives a placed, empty object what that kind is (its components, colliders,
// looks and authored fields).

#include <string_view>

#include "game/core/level_data.h"

class SceneObject;

/// Gives obj (already placed at the object's position, rotation and scale, its children already
/// built under it) what the kind of data makes it.
using CourseBuilder = void (*)(SceneObject& obj, const LevelObject& data);

/// The builder of a kind, or nullptr for a kind without one (not built yet, or unknown).
CourseBuilder FindCourseBuilder(std::string_view kind);

/// Whether the table names the kind at all (with or without a builder).
bool IsCourseKindListed(std::string_view kind);

void BuildBlock(SceneObject& obj, const LevelObject& data);
void BuildCourseText(SceneObject& obj, const LevelObject& data);
void BuildGem(SceneObject& obj, const LevelObject& data);
void BuildKey(SceneObject& obj, const LevelObject& data);
void BuildFinish(SceneObject& obj, const LevelObject& data);
void BuildPrizeRoom(SceneObject& obj, const LevelObject& data);
void BuildGemArea(SceneObject& obj, const LevelObject& data);
void BuildSecretTrigger(SceneObject& obj, const LevelObject& data);
