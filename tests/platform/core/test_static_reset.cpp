// A new engine starts like a new process: no static state carries over from the last one.
#include "CoreFixture.h"

#include "platform/core/ContentError.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneManager.h"
#include "platform/core/StaticReset.h"

namespace {
int g_counter = 0;
// A plain function without captures, so its address can be registered as a reset hook.
void ResetCounter() {
    g_counter = 0;
}
} // namespace

TEST(StaticResetTest, ANewEngineStartsWithFreshStaticState) {
    Debug::SetEchoToStderr(false);
    RegisterCoreProbes();
    StaticReset::Register(&ResetCounter);
    StaticReset::Register(&ResetCounter); // once is enough
    // Counted before the first engine exists, so the later comparison covers everything that
    // engine created.
    const size_t objectsBefore = Object::LiveCount();
    {
        // The inner block destroys the first engine before the objects are counted and before the
        // second engine is built.
        Engine first(CoreOptions());
        ASSERT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
        ASSERT_TRUE(first.LoadSceneNow(1));
        // The values set here differ from the defaults checked later: 0.25 against 1, 0.01 against
        // 1/60, and ten frames against 0. A leftover would therefore show.
        Time::SetTimeScale(0.25f);
        Time::SetFixedDeltaTime(0.01f);
        first.RunFrames(10);
        ProjectSettings::SetLayersCollide(8, 9, true);
        ContentError::Report("x.json", "a", "b", "c");
        ASSERT_NE(Resources::Load<TextAsset>("Texts/a"), nullptr);
        // Set after the first engine was built, so only a later run of the hook can bring it back
        // to 0.
        g_counter = 5;
    }
    EXPECT_EQ(Object::LiveCount(), objectsBefore) << "every object of the first engine is gone";

    // Uses another assets folder on purpose: a build list kept from the first engine would still
    // count 3 scenes, not 7.
    Engine second(CoreOptions(GHOSTRIDGE_SOURCE_ASSETS));
    EXPECT_EQ(g_counter, 0);
    EXPECT_EQ(Time::frameCount(), 0);
    EXPECT_EQ(Time::time(), 0.0f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 1.0f / 60.0f);
    EXPECT_TRUE(ContentError::reported().empty());
    EXPECT_EQ(Resources::cachedCount(), 0u);
    EXPECT_EQ(Resources::root(), GHOSTRIDGE_SOURCE_ASSETS);
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 7) << "the build list is read from the new assets";
    EXPECT_EQ(LayerMask::LayerToName(9), "CarBoom");
    EXPECT_TRUE(ProjectSettings::LayersCollide(8, 9)) << "the old matrix is gone";
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Untitled");
    Debug::SetEchoToStderr(true);
}
