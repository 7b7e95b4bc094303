// Handles, finders, DontDestroyOnLoad, tags and layers.
#include "CoreFixture.h"

#include "platform/core/ProjectSettings.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"

namespace {

// A second component type with no behaviour: the cast test uses it as the wrong type, and the
// finder test as a type present only under an inactive object.
class OtherProbe : public Component {
public:
    static void Reflect(Reflector&) {}
};

} // namespace

using Objects = CoreTest;

// Both refs are taken before Destroy, so they show the same object on either side of the deferred
// destroy: marked as going within the frame, null once one frame has run.
TEST_F(Objects, ARefReadsNullOnlyAfterTheDeferredDestroyHasHappened) {
    CoreProbe* p = NewProbe("p");
    Ref<GameObject> go(p->gameObject());
    Ref<CoreProbe> comp(p);
    Destroy(go.Get());
    EXPECT_TRUE(go) << "still usable until the end of the frame";
    EXPECT_TRUE(comp);
    EXPECT_TRUE(go->isDestroying());
    EXPECT_EQ(go->GetComponent<CoreProbe>(), nullptr) << "finders skip what is going";
    engine->RunFrames(1);
    EXPECT_FALSE(go);
    EXPECT_FALSE(comp);
    EXPECT_TRUE(go == nullptr);
}

// The frame counts rely on the fixture stepping about 1/60 s a frame: after 29 frames 0.483 s has
// passed and the object lives, and the 30th reaches 0.5 s and destroys it.
TEST_F(Objects, DestroyWithADelayWaitsForScaledTime) {
    Ref<GameObject> go(GameObject::Create("later"));
    Destroy(go.Get(), 0.5f);
    engine->RunFrames(29);
    EXPECT_TRUE(go);
    engine->RunFrames(1);
    EXPECT_FALSE(go);
}

TEST_F(Objects, AReusedSlotNeverResurrectsAnOldRef) {
    Ref<GameObject> old(GameObject::Create("old"));
    // Copied out as a plain value, because the index and the stale lookup are still needed once
    // the object is gone.
    const ObjectHandle oldHandle = old.handle();
    // The immediate form frees the slot without running a frame, so the objects made below can
    // take it.
    DestroyImmediate(old.Get());
    ASSERT_FALSE(old);
    // Make objects until one lands in the old slot.
    std::vector<Ref<GameObject>> made;
    bool reused = false;
    // The bound of 64 turns a slot that is not handed out again into a failed assertion instead of
    // an endless loop. Each Create brings a game object and its transform, each with a handle of
    // its own, so either may be the one that lands in the old slot.
    for (int i = 0; i < 64 && !reused; ++i) {
        made.emplace_back(GameObject::Create("new"));
        reused = made.back().handle().index == oldHandle.index ||
                 made.back()->transform()->handle().index == oldHandle.index;
    }
    ASSERT_TRUE(reused);
    EXPECT_FALSE(old) << "same slot, newer generation";
    EXPECT_EQ(Object::Resolve(oldHandle), nullptr);
}

TEST_F(Objects, RefCastChecksTheType) {
    ComponentRegistry::Register<OtherProbe>("OtherProbe");
    CoreProbe* p = NewProbe("p");
    Ref<Component> asComponent(p);
    EXPECT_EQ(RefCast<CoreProbe>(asComponent).Get(), p);
    // A cast to a type the object does not have gives a null ref, and a null ref casts to null as
    // well, so callers can test the result without checking the input first.
    EXPECT_FALSE(RefCast<OtherProbe>(asComponent));
    EXPECT_FALSE(RefCast<Transform>(asComponent));
    Ref<Component> none;
    EXPECT_FALSE(RefCast<CoreProbe>(none));
    Ref<Component> upcast = Ref<CoreProbe>(p);
    EXPECT_EQ(upcast.Get(), p);
}

// The tree is Root with two children: On carries a CoreProbe, and Off carries a CoreProbe plus a
// child Deep with the OtherProbe. On and Off share a tag, so a count of 1 where 2 objects match
// proves that the inactive one was filtered out.
TEST_F(Objects, FindersSeeActiveObjectsUnlessAskedForInactiveOnes) {
    ComponentRegistry::Register<OtherProbe>("OtherProbe");
    GameObject* root = GameObject::Create("Root");
    GameObject* on = GameObject::Create("On", root->transform());
    GameObject* off = GameObject::Create("Off", root->transform());
    on->SetTag("Player");
    off->SetTag("Player");
    on->AddComponent<CoreProbe>();
    auto* hidden = GameObject::Create("Deep", off->transform())->AddComponent<OtherProbe>();
    off->AddComponent<CoreProbe>();
    // Deep itself is not switched off. It counts as inactive through its parent, which is why the
    // OtherProbe lookups below need the flag.
    off->SetActive(false);

    EXPECT_EQ(GameObject::Find("On"), on);
    EXPECT_EQ(GameObject::Find("Root/On"), on);
    EXPECT_EQ(GameObject::Find("/Root/On"), on);
    EXPECT_EQ(GameObject::Find("Off"), nullptr);
    EXPECT_EQ(GameObject::Find("Root/Off"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), on);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player").size(), 1u);

    EXPECT_EQ(FindObjectsOfType<CoreProbe>().size(), 1u);
    EXPECT_EQ(FindObjectsOfType<CoreProbe>(true).size(), 2u);
    EXPECT_EQ(FindObjectOfType<OtherProbe>(), nullptr);
    EXPECT_EQ(FindObjectOfType<OtherProbe>(true), hidden);

    EXPECT_EQ(root->GetComponentInChildren<OtherProbe>(), nullptr);
    EXPECT_EQ(root->GetComponentInChildren<OtherProbe>(true), hidden);
    EXPECT_EQ(root->GetComponentsInChildren<CoreProbe>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<CoreProbe>(true).size(), 2u);
    // The upward search is asked without the flag and still returns the probe on the inactive Off,
    // unlike the searches downwards.
    EXPECT_EQ(hidden->GetComponentInParent<CoreProbe>(), off->GetComponent<CoreProbe>());

    // Objects on their way out are not found either.
    Destroy(on);
    // No frame has run since Destroy, so On still exists here and is skipped for being marked. The
    // other CoreProbe sits on the inactive Off, which leaves nothing to find.
    EXPECT_EQ(GameObject::Find("On"), nullptr);
    EXPECT_EQ(FindObjectOfType<CoreProbe>(), nullptr);
}

TEST_F(Objects, DontDestroyOnLoadKeepsTheWholeRootAcrossLoads) {
    // A scene is loaded first so that the objects below start out in it and the later loads have
    // something to unload.
    ASSERT_TRUE(engine->LoadSceneNow(0));
    GameObject* root = GameObject::Create("Keeper");
    CoreProbe* child = NewProbe("kept", root->transform());
    DontDestroyOnLoad(child->gameObject()); // the whole root goes, as from a child in the editor
    Ref<GameObject> rootRef(root);
    Ref<CoreProbe> childRef(child);
    // The control: it is made the same way but not marked, so its loss shows that the loads really
    // do clear objects.
    Ref<GameObject> sceneObject(GameObject::Create("scene object"));

    // Going 1, 0, 1 also returns to scenes that were loaded before. The frame after each load lets
    // deferred destruction finish before the checks.
    for (int load : {1, 0, 1}) {
        ASSERT_TRUE(engine->LoadSceneNow(load));
        engine->RunFrames(1);
    }
    EXPECT_TRUE(rootRef);
    EXPECT_TRUE(childRef);
    EXPECT_FALSE(sceneObject);
    // Finding the child by its path shows that the parent link survived too, not just the two
    // objects.
    EXPECT_EQ(GameObject::Find("Keeper/kept"), child->gameObject());
    EXPECT_EQ(CoreProbe::Events("kept").front(), "Awake@0");
    const auto events = CoreProbe::Events("kept");
    // Searching backwards from position 0 makes rfind a prefix test, so an event with a suffix
    // such as "@0" counts as well.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("OnDestroy", 0) == 0; }),
              0);
}

TEST(ProjectLayers, TagsLayersAndTheCollisionMatrixComeFromTheProjectSettings) {
    Debug::SetEchoToStderr(false);
    // This test has no fixture and builds its own engine on the project's real assets, so the
    // tables below must change together with the settings file.
    Engine engine(CoreOptions(GHOSTRIDGE_SOURCE_ASSETS));
    // Layer names and indices as assets/ProjectSettings.json gives them.
    const std::pair<int, const char*> layers[] = {
        {0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"},
        {5, "UI"},      {8, "Ground"},        {9, "CarBoom"},        {10, "ShadowCaster"},
        {11, "Car"},    {12, "Background"},   {13, "Ghost"}};
    for (const auto& [index, name] : layers) {
        EXPECT_EQ(LayerMask::NameToLayer(name), index) << name;
        EXPECT_EQ(LayerMask::LayerToName(index), name);
    }
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    EXPECT_EQ(LayerMask::NameToLayer(""), -1);
    // Index 3 is a gap in the table and 32 is one past the last bit of a 32-bit mask; both give an
    // empty name.
    EXPECT_EQ(LayerMask::LayerToName(3), "");
    EXPECT_EQ(LayerMask::LayerToName(32), "");
    // An unknown name adds no bit instead of spoiling the mask: 256 for Ground plus 2048 for Car
    // gives 2304.
    EXPECT_EQ(LayerMask::GetMask({"Ground", "Car", "Nope"}), (1u << 8) | (1u << 11));

    struct Pair {
        const char* a;
        const char* b;
        bool collide;
    };
    // Car and CarBoom appear in both orders because the matrix has to be symmetric.
    const Pair pairs[] = {
        {"CarBoom", "Car", false},    {"Car", "CarBoom", false},        {"CarBoom", "CarBoom", false},
        {"Ghost", "Car", false},      {"Ghost", "Ghost", false},        {"Ghost", "CarBoom", false},
        {"Background", "Car", false}, {"Background", "CarBoom", false}, {"Car", "Ground", true},
        {"Car", "Car", true},         {"Ghost", "Ground", true},        {"Default", "Car", true}};
    for (const Pair& p : pairs) {
        const int a = LayerMask::NameToLayer(p.a), b = LayerMask::NameToLayer(p.b);
        EXPECT_EQ(ProjectSettings::LayersCollide(a, b), p.collide) << p.a << " / " << p.b;
        // The mask must tell the same story as the pair lookup: for Car against Ground, bit 8 of
        // layer 11's mask is 1.
        EXPECT_EQ((ProjectSettings::CollisionMask(a) >> b) & 1u, p.collide ? 1u : 0u);
    }
    // Indices outside 0 to 31 collide with nothing, so the result of a failed name lookup, -1, can
    // be passed on.
    EXPECT_FALSE(ProjectSettings::LayersCollide(-1, 0));
    EXPECT_FALSE(ProjectSettings::LayersCollide(0, 32));

    for (const char* tag : {"Untagged", "Role", "RoleDie", "LevelStar", "LevelFinish", "MainCamera"})
        EXPECT_TRUE(ProjectSettings::IsTag(tag)) << tag;
    EXPECT_FALSE(ProjectSettings::IsTag("Nope"));
    Debug::SetEchoToStderr(true);
}
