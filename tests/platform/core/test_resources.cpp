// Resources by path: loading, folders, the cache, missing and refused paths, unloading.
#include "CoreFixture.h"

#include "platform/core/Resources.h"
#include "platform/core/Template.h"

#include <filesystem>
#include <fstream>

#include <unistd.h>

using ResourcesTest = CoreTest;

// Asset paths leave out the extension: "Texts/c" finds a .json file just as "Texts/a" finds its
// own. The comparison with a is between pointers, so a second object with equal text would fail.
// Three loads of two paths must leave exactly two cache entries, which also requires the cache to
// be empty when the test begins.
TEST_F(ResourcesTest, LoadByPathIsCached) {
    auto a = Resources::Load<TextAsset>("Texts/a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), "alpha");
    EXPECT_EQ(a->resourcePath(), "Texts/a");
    EXPECT_EQ(a->name(), "a");
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/a"), a) << "the same object every time";
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/c")->text(), "{\"c\": 1}") << ".json is text too";
    EXPECT_EQ(Resources::cachedCount(), 2u);
}

TEST_F(ResourcesTest, LoadAllTakesTheFolderInNameOrder) {
    const auto all = Resources::LoadAll<TextAsset>("Texts");
    std::vector<std::string> texts;
    for (const auto& t : all)
        texts.push_back(t->text());
    // Comparing whole vectors checks the order and the number of entries as well as the texts, so
    // an asset picked up from a sub-folder would fail here.
    EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "beta", "{\"c\": 1}"}))
        << "sub-folders are not included";
    const auto again = Resources::LoadAll<TextAsset>("Texts");
    ASSERT_EQ(again.size(), all.size());
    // These are pointer comparisons again: a second LoadAll has to hand back the cached objects in
    // the same order, not fresh copies with the same text.
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(again[i], all[i]);
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("NoSuchFolder").empty());
}

TEST_F(ResourcesTest, MissingResourcesAreSaidOnceAndTryLoadSaysNothing) {
    EXPECT_EQ(Resources::TryLoad<TextAsset>("Texts/nope"), nullptr);
    // TryLoad goes first so that its silence can be seen on an empty log. Once Load has written
    // its line, a stray one from TryLoad would be harder to tell apart.
    EXPECT_TRUE(Debug::Lines().empty());
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/nope"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/nope"), nullptr);
    EXPECT_EQ(Debug::Lines(), (std::vector<std::string>{"Resources: missing resource 'Texts/nope'"}));
    EXPECT_EQ(InstantiatePath("Tpl/Nope"), nullptr);
}

TEST_F(ResourcesTest, PathsOutOfTheAssetsFolderAreRefused) {
    // Each of these names a file that exists (tests/fixtures/core/outside.txt).
    const std::string absolute = GHOSTRIDGE_TEST_FIXTURES "/core/outside";
    // The second path starts inside the folder: "Texts/.." cancels out and the next ".." climbs
    // above it. A check for a leading ".." alone would let it through.
    for (const std::string& path :
         {std::string("../outside"), std::string("Texts/../../outside"), absolute}) {
        SCOPED_TRACE(path);
        // The expected log is compared whole, so each path starts from an empty one. Load, TryLoad
        // and FindFile together may add just one line for it.
        Debug::ClearLines();
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
        EXPECT_EQ(Resources::TryLoad<TextAsset>(path), nullptr);
        EXPECT_EQ(Resources::FindFile(typeid(TextAsset), path), "");
        EXPECT_EQ(Debug::Lines(), (std::vector<std::string>{"Resources: refused resource path '" + path +
                                                            "' (it leaves the assets folder)"}));
    }
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("../assets/Texts").empty());
    EXPECT_TRUE(
        Debug::HasLine("Resources: refused resource folder '../assets/Texts' (it leaves the assets folder)"));
    // A refusal leaves nothing behind in the cache, not even an empty entry.
    EXPECT_EQ(Resources::cachedCount(), 0u);
}

TEST_F(ResourcesTest, UnloadUnusedAssetsDropsOnlyWhatNothingHolds) {
    auto held = Resources::Load<TextAsset>("Texts/a");
    // Only a weak_ptr is kept, so after this statement the cache is the sole owner. The same goes
    // for the template below, which is why unloading drops two of the three entries and leaves the
    // one in held.
    std::weak_ptr<TextAsset> dropped = Resources::Load<TextAsset>("Texts/b");
    std::weak_ptr<Template> tpl = Resources::Load<Template>("Tpl/Refs");
    ASSERT_NE(InstantiatePath("Tpl/Refs"), nullptr);
    ASSERT_EQ(Resources::cachedCount(), 3u);

    EXPECT_EQ(Resources::UnloadUnusedAssets(), 2);
    EXPECT_EQ(Resources::cachedCount(), 1u);
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(tpl.expired()) << "instances do not hold their template";
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/a"), held) << "still the cached one";
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/b")->text(), "beta") << "loads again on demand";
    EXPECT_NE(GameObject::Find("Panel"), nullptr) << "instances live on";
}

// Links and folders where files should be in assets/ (a symlink loop, a folder under a file's name,
// ProjectSettings.json as a loop): reported as content errors; the engine starts and the rest loads.
TEST(ResourcesHostileTree, LoopsAndFoldersInAssetsAreReportedNotThrown) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folder;
    // remove_all clears what an earlier run with the same id may have left.
    const fs::path root = fs::temp_directory_path() / ("ghostridge-assets-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "Things" / "dir.json");
    std::ofstream(root / "Things" / "a.json") << R"({"name": "A"})";
    // The first argument is the target and the second the link, so these two point at each other
    // and following either one leads to no file.
    fs::create_symlink(root / "Things" / "loop2.json", root / "Things" / "loop.json");
    fs::create_symlink(root / "Things" / "loop.json", root / "Things" / "loop2.json");
    fs::create_symlink(root / "ProjectSettings2.json", root / "ProjectSettings.json");
    fs::create_symlink(root / "ProjectSettings.json", root / "ProjectSettings2.json");
    Debug::SetEchoToStderr(false);
    {
        EngineOptions o;
        o.assetsPath = root.string();
        std::unique_ptr<Engine> engine;
        ASSERT_NO_THROW(engine = std::make_unique<Engine>(o));
        EXPECT_TRUE(Debug::HasLineContaining("content error: ProjectSettings.json: cannot be read ("));
        std::vector<std::string> listed;
        ASSERT_NO_THROW(listed = Resources::ListAssets(typeid(Template), "Things"));
        EXPECT_EQ(listed, std::vector<std::string>{"Things/a"});
        for (const char* name : {"Things/dir.json: cannot be read (is a folder, not a file)",
                                 "Things/loop.json: cannot be read (", "Things/loop2.json: cannot be read ("})
            EXPECT_TRUE(Debug::HasLineContaining(name)) << name;
        EXPECT_EQ(Resources::TryLoad<Template>("Things/loop"), nullptr);
        EXPECT_NE(Resources::TryLoad<Template>("Things/a"), nullptr);
    }
    // The echo setting outlives the test, so it is put back. The engine is already gone at this
    // point, destroyed at the end of the inner block before its assets folder is deleted.
    Debug::SetEchoToStderr(true);
    fs::remove_all(root);
}
