// Resources by path: loading, folders, the cache, missing and refused paths, unloading.
#include "CoreFixture.h"

#include "platform/core/Resources.h"
#include "platform/core/Template.h"

using ResourcesTest = CoreTest;

TEST_F(ResourcesTest, LoadByPathIsCached) {
    // Paths are relative to the assets folder and carry no extension; the name is the last part of
    // the path, so "Texts/a" gives "a".
    auto a = Resources::Load<TextAsset>("Texts/a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(), "alpha");
    EXPECT_EQ(a->resourcePath(), "Texts/a");
    EXPECT_EQ(a->name(), "a");
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/a"), a) << "the same object every time";
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/c")->text(), "{\"c\": 1}") << ".json is text too";
    // Three loads of two different paths leave two entries, because the repeated "Texts/a" adds
    // none.
    EXPECT_EQ(Resources::cachedCount(), 2u);
}

TEST_F(ResourcesTest, LoadAllTakesTheFolderInNameOrder) {
    const auto all = Resources::LoadAll<TextAsset>("Texts");
    std::vector<std::string> texts;
    for (const auto& t : all)
        texts.push_back(t->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"alpha", "beta", "{\"c\": 1}"}))
        << "sub-folders are not included";
    const auto again = Resources::LoadAll<TextAsset>("Texts");
    // Stops the test on a mismatch, since the loop below indexes the second result by the size of
    // the first.
    ASSERT_EQ(again.size(), all.size());
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(again[i], all[i]);
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("NoSuchFolder").empty());
}

TEST_F(ResourcesTest, MissingResourcesAreSaidOnceAndTryLoadSaysNothing) {
    // TryLoad goes first, while the log is still empty. Its miss must neither write a line nor use
    // up the one report that Load owes for the same path.
    EXPECT_EQ(Resources::TryLoad<TextAsset>("Texts/nope"), nullptr);
    EXPECT_TRUE(Debug::Lines().empty());
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/nope"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/nope"), nullptr);
    EXPECT_EQ(Debug::Lines(), (std::vector<std::string>{"Resources: missing resource 'Texts/nope'"}));
    EXPECT_EQ(InstantiatePath("Tpl/Nope"), nullptr);
}

TEST_F(ResourcesTest, PathsOutOfTheAssetsFolderAreRefused) {
    // Each of these names a file that exists (tests/fixtures/core/outside.txt).
    const std::string absolute = GHOSTRIDGE_TEST_FIXTURES "/core/outside";
    for (const std::string& path :
         {std::string("../outside"), std::string("Texts/../../outside"), absolute}) {
        SCOPED_TRACE(path);
        // Clearing per path lets the check below demand exactly one line for the three calls
        // together, however many of them refuse the path.
        Debug::ClearLines();
        EXPECT_EQ(Resources::Load<TextAsset>(path), nullptr);
        EXPECT_EQ(Resources::TryLoad<TextAsset>(path), nullptr);
        EXPECT_EQ(Resources::FindFile(typeid(TextAsset), path), "");
        EXPECT_EQ(Debug::Lines(), (std::vector<std::string>{"Resources: refused resource path '" + path +
                                                            "' (it leaves the assets folder)"}));
    }
    // Climbing out and coming back down is refused as well, and a folder request has its own
    // wording in the log.
    EXPECT_TRUE(Resources::LoadAll<TextAsset>("../assets/Texts").empty());
    EXPECT_TRUE(
        Debug::HasLine("Resources: refused resource folder '../assets/Texts' (it leaves the assets folder)"));
    // A refusal must not leave an entry behind, not even a null one.
    EXPECT_EQ(Resources::cachedCount(), 0u);
}

TEST_F(ResourcesTest, UnloadUnusedAssetsDropsOnlyWhatNothingHolds) {
    auto held = Resources::Load<TextAsset>("Texts/a");
    // Only weak pointers are kept to the text and the template, so after these statements nothing
    // in the test keeps either of them alive.
    std::weak_ptr<TextAsset> dropped = Resources::Load<TextAsset>("Texts/b");
    std::weak_ptr<Template> tpl = Resources::Load<Template>("Tpl/Refs");
    ASSERT_NE(InstantiatePath("Tpl/Refs"), nullptr);
    // The entries are Texts/a, Texts/b and Tpl/Refs. Instantiating by path uses the template
    // already cached and adds no fourth.
    ASSERT_EQ(Resources::cachedCount(), 3u);

    // The result is the number of entries dropped: Texts/b and the template go, while Texts/a
    // stays because the test still holds it.
    EXPECT_EQ(Resources::UnloadUnusedAssets(), 2);
    EXPECT_EQ(Resources::cachedCount(), 1u);
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(tpl.expired()) << "instances do not hold their template";
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/a"), held) << "still the cached one";
    EXPECT_EQ(Resources::Load<TextAsset>("Texts/b")->text(), "beta") << "loads again on demand";
    EXPECT_NE(GameObject::Find("Panel"), nullptr) << "instances live on";
}
