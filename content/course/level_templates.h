#pragma once
// Levels as templates: each level read from the level files becomes a Template whose builder
// makes the level's root object and, under it, one object per course object of the file, placed
// and given its kind by the course builders' table. The course of the content folder is loaded
// once at start-up and its templates live for the rest of the run.

#include <memory>
#include <string>
#include <vector>

#include "game/core/level_data.h"

class LevelMgr;
class Template;

/// A template building data's level: a root named name (with SecretLevel on it when secret) and
/// every object of the file below it, children below their parents. Each object is placed at its
/// position and rotation and sized by its scale; a parent's scale sizes the parent only, so the
/// positions of its children are course units from the parent's origin. A kind without a builder
/// is logged once a run and left as its placed object.
std::unique_ptr<Template> MakeLevelTemplate(std::string name, LevelData data, bool secret = false);

/// The templates of a course: the ordinary levels in playing order and the secret level.
struct CourseTemplates {
    std::vector<std::unique_ptr<Template>> levels;
    std::unique_ptr<Template> secret;

    /// The templates of a course that loaded whole (course.Ok()); levels are named "Level01", ...
    static CourseTemplates FromCourse(CourseLoad course);
    /// Hands the levels and the secret level to loader (the templates must outlive it).
    void ApplyTo(LevelMgr& loader) const;
};

/// The course the game plays, installed once at start-up (none until then; the main scene then
/// builds a loader with nothing to load). Installing again replaces it.
void InstallCourse(CourseTemplates course);
const CourseTemplates* InstalledCourse();
