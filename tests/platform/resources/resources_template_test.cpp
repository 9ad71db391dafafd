/*
 * Checks the registry that files templates under a folder and a name. Registration takes ownership
 * and reports success, while lookups hand back plain pointers, singly by full path or as a
 * folder's list. The registry is static, so the fixture empties it before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/device/debug_log.h"
#include "platform/resources/resources.h"
#include "platform/scene/scene.h"

namespace {

// The marker is captured by value because the template keeps the build function after this call
// returns. It only names the object that function creates; the template goes by the name argument.
std::unique_ptr<Template> Named(const std::string& name, const std::string& marker = "") {
    return std::make_unique<Template>(name,
                                      [marker](Scene& s) -> SceneObject& { return s.CreateObject(marker); });
}

// Keeps the list's order, so comparisons also check ordering.
std::vector<std::string> Names(const std::vector<const Template*>& list) {
    std::vector<std::string> out;
    for (const Template* t : list) out.push_back(t->Name());
    return out;
}

struct ResourcesTemplateTest : ::testing::Test {
    ResourcesTemplateTest() { Resources::Clear(); }
    ~ResourcesTemplateTest() override { Resources::Clear(); }
};

}  // namespace

TEST_F(ResourcesTemplateTest, FolderListsItsTemplatesInRegistrationOrder) {
    EXPECT_TRUE(Resources::RegisterTemplate("GamePoolPrefabs", Named("SmokeExplosionPool")));
    EXPECT_TRUE(Resources::RegisterTemplate("MenuPoolPrefabs", Named("GemCollectPool")));
    EXPECT_TRUE(Resources::RegisterTemplate("GamePoolPrefabs", Named("PopParticlePool")));
    // A trailing slash means the same folder, so this template is listed third under
    // GamePoolPrefabs.
    EXPECT_TRUE(Resources::RegisterTemplate("GamePoolPrefabs/", Named("TestGamePoolCube")));
    EXPECT_TRUE(Resources::RegisterTemplate("MenuPoolPrefabs", Named("CollectTextPool")));

    EXPECT_EQ(Names(Resources::LoadAllTemplates("GamePoolPrefabs")),
              (std::vector<std::string>{"SmokeExplosionPool", "PopParticlePool", "TestGamePoolCube"}));
    EXPECT_EQ(Names(Resources::LoadAllTemplates("MenuPoolPrefabs")),
              (std::vector<std::string>{"GemCollectPool", "CollectTextPool"}));
    // An unknown folder gives an empty list.
    EXPECT_TRUE(Resources::LoadAllTemplates("NoSuchFolder").empty());
}

TEST_F(ResourcesTemplateTest, TemplateIsFoundByFolderAndName) {
    Resources::RegisterTemplate("GamePoolPrefabs", Named("PopParticlePool", "game"));
    Resources::RegisterTemplate("MenuPoolPrefabs", Named("PopParticlePool", "menu"));
    // The folder part may itself contain slashes; the last segment is the template's name.
    Resources::RegisterTemplate("Deep/Nested", Named("Thing"));

    const Template* game = Resources::LoadTemplate("GamePoolPrefabs/PopParticlePool");
    const Template* menu = Resources::LoadTemplate("MenuPoolPrefabs/PopParticlePool");
    ASSERT_NE(game, nullptr);
    ASSERT_NE(menu, nullptr);
    // Names need to be unique only within a folder.
    EXPECT_NE(game, menu);
    // The prototype carries the template's name, not the "game" marker its build function used.
    EXPECT_EQ(game->Prototype().Name(), "PopParticlePool");
    EXPECT_NE(Resources::LoadTemplate("Deep/Nested/Thing"), nullptr);

    ScopedLogCapture log;
    EXPECT_EQ(Resources::LoadTemplate("GamePoolPrefabs/Missing"), nullptr);
    // A bare name is not searched for across folders.
    EXPECT_EQ(Resources::LoadTemplate("PopParticlePool"), nullptr);
    EXPECT_EQ(log.Count("GamePoolPrefabs/Missing"), 1);
}

TEST_F(ResourcesTemplateTest, DuplicateNameKeepsTheFirstAndLogs) {
    Resources::RegisterTemplate("GamePoolPrefabs", Named("PopParticlePool", "first"));
    const Template* first = Resources::LoadTemplate("GamePoolPrefabs/PopParticlePool");
    ScopedLogCapture log;
    EXPECT_FALSE(Resources::RegisterTemplate("GamePoolPrefabs", Named("PopParticlePool", "second")));
    EXPECT_EQ(log.Count("duplicate template 'PopParticlePool'"), 1);
    // Comparing pointers shows that the refused duplicate neither replaced nor moved the first
    // template.
    EXPECT_EQ(Resources::LoadTemplate("GamePoolPrefabs/PopParticlePool"), first);
    EXPECT_EQ(Resources::LoadAllTemplates("GamePoolPrefabs").size(), 1u);
}

TEST_F(ResourcesTemplateTest, BadTemplatesAreRefusedWithALogLine) {
    ScopedLogCapture log;
    EXPECT_FALSE(Resources::RegisterTemplate("GamePoolPrefabs", nullptr));
    EXPECT_FALSE(Resources::RegisterTemplate("GamePoolPrefabs", Named("")));
    // A slash in a name would clash with the path form: "GamePoolPrefabs/a/b" reads as name b in
    // folder GamePoolPrefabs/a.
    EXPECT_FALSE(Resources::RegisterTemplate("GamePoolPrefabs", Named("a/b")));
    // One line for each of the three refusals: null, empty name and slash.
    EXPECT_EQ(log.Lines().size(), 3u);
    EXPECT_TRUE(Resources::LoadAllTemplates("GamePoolPrefabs").empty());
}

TEST_F(ResourcesTemplateTest, ClearForgetsEveryTemplate) {
    Resources::RegisterTemplate("GamePoolPrefabs", Named("PopParticlePool"));
    Resources::Clear();
    EXPECT_TRUE(Resources::LoadAllTemplates("GamePoolPrefabs").empty());
    // Success here shows the name is free again, since a leftover entry would make this a
    // duplicate and return false.
    EXPECT_TRUE(Resources::RegisterTemplate("GamePoolPrefabs", Named("PopParticlePool")));
}
