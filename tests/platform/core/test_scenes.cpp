// Scenes by build order: immediate, end-of-frame and background loads, reloads, and what
// survives them.
#include "CoreFixture.h"

#include "platform/core/AsyncOperation.h"
#include "platform/core/ContentError.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"

namespace {

// Appends the name of each scene the engine reports as unloaded to a vector owned by the test. The
// module keeps a bare pointer, so the vector must outlive the engine that owns the module.
class UnloadRecorder : public EngineModule {
public:
    explicit UnloadRecorder(std::vector<std::string>* out) : m_out(out) {}
    // The string is copied into the vector, so the record stays good after the scene itself is
    // gone.
    void OnSceneUnloaded(Scene& scene) override { m_out->push_back(scene.name()); }

private:
    std::vector<std::string>* m_out;
};

using Seq = std::vector<std::string>;

} // namespace

using Scenes = CoreTest;

TEST_F(Scenes, BuildOrderComesFromBuildJson) {
    EXPECT_EQ(SceneManager::buildList(), (Seq{"Boot", "Level", "Empty"}));
    EXPECT_EQ(SceneManager::sceneCountInBuildSettings(), 3);
    // With three scenes the valid indices are 0 to 2. One past the end and -1 both give an empty
    // name, and an unknown name gives -1, so neither lookup needs a check beforehand.
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(1), "Level");
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(3), "");
    EXPECT_EQ(SceneManager::GetSceneNameByBuildIndex(-1), "");
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Empty"), 2);
    EXPECT_EQ(SceneManager::GetBuildIndexByName("Nope"), -1);
}

TEST_F(Scenes, LoadSceneNowBuildsTheSceneAtOnce) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    Scene* s = SceneManager::GetActiveScene();
    EXPECT_EQ(s->name(), "Level");
    EXPECT_EQ(s->buildIndex(), 1);
    EXPECT_NE(s->settingsJson().find("#102030"), std::string::npos);
    // The size is asserted because the next line takes the first root without a check.
    ASSERT_EQ(s->GetRootGameObjects().size(), 2u);
    GameObject* root = s->GetRootGameObjects()[0];
    EXPECT_EQ(root->tag(), "Pickup");
    EXPECT_EQ(LayerMask::LayerToName(root->layer()), "Ground");
    // Paths in a scene start at a root's name.
    auto* refs = GameObject::Find("Second")->GetComponent<RefHolder>();
    EXPECT_EQ(refs->other.Get(), root->GetComponent<CoreProbe>());
    EXPECT_EQ(refs->object.Get(), root->transform()->Find("Child")->gameObject());
    // The number after @ is the frame. Awake and OnEnable run inside LoadSceneNow, before any
    // frame, hence 0; Start is absent because it waits for the first frame.
    EXPECT_EQ(CoreProbe::Events("level"), (Seq{"Awake@0", "OnEnable@0"}));
    EXPECT_TRUE(CoreProbe::Events("level child").empty()) << "inactive: not woken";

    EXPECT_FALSE(engine->LoadSceneNow(9));
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level") << "a bad index leaves the scene alone";
}

TEST_F(Scenes, LoadSceneByNameHappensAtTheEndOfTheFrame) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    CoreProbe* boot = GameObject::Find("BootRoot")->GetComponent<CoreProbe>();
    std::string seenInLateUpdate;
    // The callback asks for the new scene and reads the active one straight afterwards, which
    // shows that the request alone changes nothing. Both captured locals outlive the frame that
    // runs it.
    boot->onUpdate = [&] {
        SceneManager::LoadScene("Level");
        seenInLateUpdate = SceneManager::GetActiveScene()->name();
    };
    engine->RunFrames(1);
    EXPECT_EQ(seenInLateUpdate, "Boot");
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level");
    // The old scene finishes the whole of frame 1, LateUpdate included, before it is disabled and
    // destroyed. The new scene wakes in that same frame 1 but gets Start only in frame 2.
    EXPECT_EQ(CoreProbe::Events("boot"), (Seq{"Awake@0", "OnEnable@0", "Start@1", "FixedUpdate@1", "Update@1",
                                              "LateUpdate@1", "OnDisable@1", "OnDestroy@1"}));
    EXPECT_EQ(CoreProbe::Events("level"), (Seq{"Awake@1", "OnEnable@1"}));
    engine->RunFrames(1);
    // Index 2 is the first event after Awake and OnEnable; at() throws if Start never came, where
    // [] would read past the end.
    EXPECT_EQ(CoreProbe::Events("level").at(2), "Start@2");

    SceneManager::LoadScene("Nope");
    engine->RunFrames(1);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level");
    EXPECT_TRUE(Debug::HasLine("LoadScene: no scene named 'Nope' in the build"));
}

TEST_F(Scenes, ReloadingTheActiveSceneGivesFreshComponents) {
    ASSERT_TRUE(engine->LoadSceneNow(1));
    // A Ref turns false once its component is destroyed, so it can be tested after the reload,
    // when a raw pointer would dangle.
    Ref<CoreProbe> before(GameObject::Find("LevelRoot")->GetComponent<CoreProbe>());
    // Any value other than the default will do: finding 0 afterwards proves that the component was
    // built anew and not carried over.
    before->value = 42;
    SceneManager::LoadScene(SceneManager::GetActiveScene()->name());
    engine->RunFrames(1);
    EXPECT_FALSE(before);
    CoreProbe* after = GameObject::Find("LevelRoot")->GetComponent<CoreProbe>();
    EXPECT_EQ(after->value, 0);
    EXPECT_EQ(SceneManager::GetActiveScene()->GetRootGameObjects().size(), 2u) << "nothing left over";
    // Old and new components share the name "level", so a single list shows the order between
    // them: OnDestroy of the old one comes before Awake of the new one, all within frame 1.
    EXPECT_EQ(CoreProbe::Events("level"),
              (Seq{"Awake@0", "OnEnable@0", "Start@1", "FixedUpdate@1", "Update@1", "LateUpdate@1",
                   "OnDisable@1", "OnDestroy@1", "Awake@1", "OnEnable@1"}));
}

TEST_F(Scenes, BackgroundLoadProgressesAndCarriesDontDestroyOnLoadObjects) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    CoreProbe* keeper = NewProbe("keeper");
    // Moves the object out of Boot into the engine's own lasting scene, so unloading Boot does not
    // reach it.
    DontDestroyOnLoad(keeper->gameObject());
    Ref<CoreProbe> keeperRef(keeper);

    auto op = SceneManager::LoadSceneAsync("Level");
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->isDone());
    // Before any frame has run, progress is already above 0 yet below 1; exactly 1 is kept for a
    // finished load.
    EXPECT_GT(op->progress(), 0.0f);
    EXPECT_LT(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Boot") << "not before the end of the frame";
    engine->RunFrames(1);
    EXPECT_TRUE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Level");
    EXPECT_TRUE(keeperRef);
    EXPECT_EQ(keeperRef->gameObject()->scene(), engine->dontDestroyScene());
    // The raw pointer may be used here only because the Ref above has shown that the probe is
    // still alive.
    EXPECT_EQ(GameObject::Find("keeper"), keeper->gameObject());
    EXPECT_EQ(GameObject::Find("BootRoot"), nullptr);
}

TEST_F(Scenes, BackgroundLoadsRequestedTogetherAllFinishInOrder) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    // Level and then Empty are requested before either can finish. The earlier operation must
    // still complete although its scene is replaced.
    auto first = SceneManager::LoadSceneAsync(1);
    auto second = SceneManager::LoadSceneAsync(2);
    engine->RunFrames(3);
    EXPECT_TRUE(first->isDone()) << "a routine waiting on it must not wait for ever";
    EXPECT_TRUE(second->isDone());
    EXPECT_EQ(SceneManager::GetActiveScene()->name(), "Empty") << "the last request wins";

    // A failed request still returns an operation, already done, so callers can wait on it without
    // a null check. The name is first turned into an index, which is why the message quotes -1 and
    // not "Nope".
    auto bad = SceneManager::LoadSceneAsync("Nope");
    EXPECT_TRUE(bad->isDone()) << "an unknown scene fails at once";
    EXPECT_TRUE(Debug::HasLineContaining("LoadSceneAsync: no scene with build index -1"));
}

TEST_F(Scenes, ModulesHearOfEveryUnloadedScene) {
    std::vector<std::string> unloaded;
    engine->AddModule(std::make_unique<UnloadRecorder>(&unloaded));
    ASSERT_TRUE(engine->LoadSceneNow(0));
    SceneManager::LoadScene(1);
    engine->RunFrames(1);
    ASSERT_TRUE(engine->LoadSceneNow(1));
    // One entry for each way out: "Untitled", the scene a new engine starts with, goes at the
    // first immediate load; Boot goes at the end of the frame; Level goes when it is loaded over
    // itself.
    EXPECT_EQ(unloaded, (Seq{"Untitled", "Boot", "Level"}));
    engine.reset(); // the recorder writes into this test's vector until the engine is gone
}

// A damaged scene file is one content error naming the file (and the field, when the JSON is
// whole); a scene that cannot be read leaves the scene that was there, one with a bad part is
// built without that part.
TEST(DamagedScenes, AreReportedOnceByFileAndFieldAndNothingCrashes) {
    Debug::SetEchoToStderr(false);
    ContentError::Reset();
    EngineOptions o;
    // This test uses no fixture because it needs its own engine on a different assets folder.
    o.assetsPath = GHOSTRIDGE_TEST_FIXTURES "/core/damaged-scenes";
    o.openLogFile = false;
    Engine engine(o);
    ASSERT_TRUE(engine.LoadSceneNow(0));
    // One damaged scene: its build index, the result expected from LoadSceneNow, and the text that
    // exactly one log line must contain.
    struct Case {
        int index;
        bool loads;
        const char* report;
    };
    const Case cases[] = {
        {1, false, "scenes/Truncated.json"},
        {2, true, "content error: scenes/BadChild.json: objects[0].children[0]: expected an object, found"},
        {3, false, "scenes/Missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        Debug::ClearLines();
        EXPECT_EQ(engine.LoadSceneNow(c.index), c.loads);
        int lines = 0;
        // The comparison adds 1 for a matching line and 0 otherwise, so both silence and a
        // repeated report fail the check for 1.
        for (const std::string& line : Debug::Lines())
            lines += line.find(c.report) != std::string::npos;
        EXPECT_EQ(lines, 1);
        if (c.loads) {
            EXPECT_NE(GameObject::Find("Kept"), nullptr);
            EXPECT_NE(GameObject::Find("Also"), nullptr) << "the rest is built";
        } else {
            EXPECT_NE(GameObject::Find("Keep"), nullptr) << "the scene that was there stays";
        }
        // Goes back to scene 0 so that every case starts from the same place. Without it, the case
        // after BadChild would look for "Keep" in the wrong scene.
        ASSERT_TRUE(engine.LoadSceneNow(0));
    }
}
