/*
 * Follows the active scene frame by frame to check the path between menu and race. A load through
 * ClearSceneData first enters the clearing scene and goes on to the stored target, while a direct
 * SceneManager load goes straight there. Both take effect while frames run, so each test asks for
 * a scene, advances the engine and then looks. The clearing scene is also expected to shrink the
 * resource cache on the way.
 */
#include "platform/core/SceneManager.h"
#include "FoundationFixture.h"

#include "foundation/ClearSceneData.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/TextAsset.h"

using ClearSceneTest = FoundationTest;

namespace {
// The active scene at the end of every frame, with repeats folded.
std::vector<std::string> RunAndRecordScenes(Engine& engine, int frames) {
    std::vector<std::string> seen;
    for (int i = 0; i < frames; ++i) {
        engine.RunFrames(1);
        const std::string name = engine.activeScene()->name();
        // Only neighbouring repeats are folded: Clear, Clear, Game2 becomes Clear, Game2, while a
        // scene entered again later would be listed a second time.
        if (seen.empty() || seen.back() != name)
            seen.push_back(name);
    }
    return seen;
}
} // namespace

TEST_F(ClearSceneTest, MenuToRaceAndBackPassesThroughTheClearingSceneBothWays) {
    ASSERT_TRUE(engine->LoadSceneNow(OrnGameConfig::S_Main));
    ClearSceneData::LoadLevel(OrnGameConfig::S_Game2);
    EXPECT_EQ(ActiveSceneName(), "Main") << "the switch happens at the end of the frame";
    EXPECT_EQ(RunAndRecordScenes(*engine, 30), (std::vector<std::string>{"Clear", "Game2"}));

    ClearSceneData::LoadLevel(OrnGameConfig::S_Main);
    EXPECT_EQ(RunAndRecordScenes(*engine, 30), (std::vector<std::string>{"Clear", "Main"}));
    EXPECT_EQ(ClearSceneData::nextScene, OrnGameConfig::S_Main) << "keeps its last value";
}

TEST_F(ClearSceneTest, TheClearingSceneReleasesUnusedAssets) {
    ASSERT_TRUE(engine->LoadSceneNow(OrnGameConfig::S_Main));
    // Puts at least one asset in the cache that nothing here holds on to, so the strict comparison
    // at the end has something to lose.
    ASSERT_NE(Resources::Load<TextAsset>("scenes/build"), nullptr);
    const size_t before = Resources::cachedCount();
    ASSERT_GT(before, 0u);
    ClearSceneData::LoadLevel(OrnGameConfig::S_Game1);
    engine->RunFrames(2);
    EXPECT_LT(Resources::cachedCount(), before);
}

TEST_F(ClearSceneTest, ReloadingARaceDirectlySkipsTheClearingScene) {
    ASSERT_TRUE(engine->LoadSceneNow(OrnGameConfig::S_Game1));
    SceneManager::LoadScene(OrnGameConfig::S_Game1);
    EXPECT_EQ(RunAndRecordScenes(*engine, 5), (std::vector<std::string>{"Game1"}));
    // The folded list reads the same whether or not Game1 was loaded again. The probe's count
    // settles it: one load from LoadSceneNow and one from the reload.
    EXPECT_EQ(RaceProbe::loads, 2);
}
