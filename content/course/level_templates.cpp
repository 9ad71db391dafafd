/*
 * Turns level data into templates whose function builds a level's object tree, and keeps one
 * installed set of them. Building walks the data depth first: an object is placed, its children
 * are built, then the builder for its kind completes it. The set owns its templates; the level
 * manager receives plain pointers to them.
 */
#include "content/course/level_templates.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <string_view>

#include "content/course/course_builders.h"
#include "content/look/sky.h"
#include "game/core/level_mgr.h"
#include "game/gameplay/bonus_areas.h"
#include "game/util/logs.h"
#include "platform/core/run_state.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_object.h"
#include "platform/scene/template.h"

namespace {

// Kinds already reported as having no builder in this run.
std::set<std::string, std::less<>> reportedKinds;
// Without this, a second run would stay silent about kinds the first one reported.
const bool reportedReset = RunState::AtReset([] { reportedKinds.clear(); });

std::unique_ptr<CourseTemplates> installed;

float Over(float v, float by) {
    return by != 0 ? v / by : 0;
}

Vec3 Over(Vec3 v, Vec3 by) {
    return {Over(v.x, by.x), Over(v.y, by.y), Over(v.z, by.z)};
}

void BuildObject(Scene& scene, Transform& parent, Vec3 parentScale, const LevelObject& data) {
    (void)reportedReset;
    SceneObject& obj = scene.CreateObject(data.kind, &parent);
    Transform& t = obj.GetTransform();
    // Undo the parent's scale, so a child's placement and size are in course units.
    t.SetLocalPosition(Over(data.position, parentScale));
    t.SetLocalRotation(Quat::Euler(data.rotation));
    // Under a parent of scale 4, a child of scale 2 gets local scale 0.5.
    t.SetLocalScale(Over(data.scale, parentScale));
    // Passes data.scale, not the local scale just set: the parent's share is already divided out,
    // so this is the size the children must undo.
    for (const LevelObject& child : data.children) BuildObject(scene, t, data.scale, child);
    // Children first: an area lists the gems built below it.
    if (CourseBuilder build = FindCourseBuilder(data.kind)) {
        build(obj, data);
    } else if (reportedKinds.insert(data.kind).second) {
        // insert succeeds only for a kind new to the set, so fifty such objects log one line.
        Logs::I("Course: no builder for the kind \"" + data.kind + "\"; its objects are left empty");
    }
}

}  // namespace

std::unique_ptr<Template> MakeLevelTemplate(std::string name, LevelData data, bool secret) {
    auto level = std::make_shared<const LevelData>(std::move(data));
    std::string rootName = name;
    return std::make_unique<Template>(
        std::move(name), [level, rootName = std::move(rootName), secret](Scene& scene) -> SceneObject& {
            SceneObject& root = scene.CreateObject(rootName);
            if (secret) root.Attach<SecretLevel>();
            float length = 0;
            for (const LevelObject& o : level->objects) {
                BuildObject(scene, root.GetTransform(), Vec3{1, 1, 1}, o);
                // The farthest z among top-level objects, never below 0; nested children are not
                // counted.
                length = std::max(length, o.position.z);
            }
            // The ordinary background is hidden here: the secret level brings its own.
            if (secret) BuildSecretSky(root, length);
            return root;
        });
}

CourseTemplates CourseTemplates::FromCourse(CourseLoad course) {
    CourseTemplates out;
    for (size_t i = 0; i < course.levels.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "Level%02zu", i + 1);
        out.levels.push_back(MakeLevelTemplate(name, std::move(course.levels[i])));
    }
    if (course.secret) out.secret = MakeLevelTemplate("SecretLevel", std::move(*course.secret), true);
    return out;
}

void CourseTemplates::ApplyTo(LevelMgr& loader) const {
    std::vector<const Template*> list;
    for (const auto& level : levels) list.push_back(level.get());
    // These are raw pointers, so this set must outlive the loader's use of them.
    loader.SetLevels(std::move(list));
    loader.SecretLevel = secret.get();
}

void InstallCourse(CourseTemplates course) {
    // Installing again destroys the former set and its templates, which ends the pointers
    // InstalledCourse gave out.
    installed = std::make_unique<CourseTemplates>(std::move(course));
}

const CourseTemplates* InstalledCourse() {
    return installed.get();
}
