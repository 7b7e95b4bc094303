// Which hook runs at which point of a frame. Every case records the hooks of one probe with the
// frame they ran in and compares the whole sequence.
#include "CoreFixture.h"

#include "platform/core/Transform.h"

namespace {

using Seq = std::vector<std::string>;

// One row of the table. setup runs with the engine alive but before any frame, run drives the
// frames, and expected is compared with everything logged under the label "p", in order.
struct LifecycleCase {
    const char* name;
    // Builds the objects before the first frame; may hand the driver something to do at a frame.
    std::function<void(std::function<void(int, std::function<void()>)> at)> setup;
    std::function<void(Engine&)> run;
    Seq expected;
};

// AddComponent takes no arguments, so the label travels through the static nextLabel, which must
// be set before the call. It is put back to "probe" afterwards so that a probe added later without
// a label does not also log as "p".
CoreProbe* NewProbe(const std::string& label, Transform* parent = nullptr) {
    GameObject* go = GameObject::Create(label, parent);
    CoreProbe::nextLabel = label;
    auto* p = go->AddComponent<CoreProbe>();
    CoreProbe::nextLabel = "probe";
    return p;
}

// GameObject::Find skips inactive objects.
GameObject* FindInactive(const std::string& name) {
    // Looks at root objects only, so a parented object is not found. With equal names the first
    // one wins; null when none matches.
    for (GameObject* g : Engine::Current()->activeScene()->GetRootGameObjects())
        if (g->name() == name)
            return g;
    return nullptr;
}

void RunN(Engine& e, int n) {
    e.RunFrames(n);
}

// The probe under test is always labelled "p"; a "driver" probe made first (so it updates first)
// runs the per-frame actions from inside its own Update.
std::vector<LifecycleCase> Cases() {
    // Builds an entry in the form the log uses: one("Update", 2) gives "Update@2".
    const auto one = [](const char* hook, int frame) {
        return std::string(hook) + "@" + std::to_string(frame);
    };
    // The hooks of one ordinary frame for a probe that has already started, with exactly one fixed
    // step in it.
    const auto frame = [&](int f) {
        return Seq{one("FixedUpdate", f), one("Update", f), one("LateUpdate", f)};
    };
    // Joins the parts in order, so a row can mix single entries with whole ordinary frames.
    const auto cat = [](std::initializer_list<Seq> parts) {
        Seq out;
        for (const Seq& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    std::vector<LifecycleCase> cases;

    // Awake and OnEnable run inside AddComponent, before any frame has begun, hence frame 0. Start
    // waits for the first frame and comes before its fixed step.
    cases.push_back({"created before the first frame", [](auto) { NewProbe("p"); },
                     [](Engine& e) { RunN(e, 2); },
                     cat({{"Awake@0", "OnEnable@0", "Start@1"}, frame(1), frame(2)})});

    // The driver creates the probe during frame 1's Update pass, so Awake and OnEnable log at
    // once, but neither Update nor LateUpdate of frame 1 reaches it.
    cases.push_back({"created in Update: starts next frame, no LateUpdate before Start",
                     [](auto at) { at(1, [] { NewProbe("p"); }); }, [](Engine& e) { RunN(e, 2); },
                     cat({{"Awake@1", "OnEnable@1", "Start@2"}, frame(2)})});

    cases.push_back({"created in FixedUpdate: Start before this frame's Update",
                     [](auto) {
                         // The driver only acts in Update, so a second probe does the creating
                         // from a fixed step. The new probe misses the FixedUpdate pass it was
                         // born in. The Find check keeps a further fixed step in frame 1 from
                         // making a second "p".
                         CoreProbe* maker = NewProbe("maker");
                         maker->onFixedUpdate = [] {
                             if (Time::frameCount() == 1 && !GameObject::Find("p"))
                                 NewProbe("p");
                         };
                     },
                     [](Engine& e) { RunN(e, 2); },
                     cat({{"Awake@1", "OnEnable@1", "Start@1", "Update@1", "LateUpdate@1"}, frame(2)})});

    cases.push_back({"created inactive, activated in Update of frame 2",
                     [](auto at) {
                         // NewProbe would add the component to an active object and wake it at
                         // once. Here the object is deactivated first, so Awake waits until frame
                         // 2. By then nextLabel is "probe" again, so the row also relies on the
                         // probe taking its label when it is added, not in Awake.
                         GameObject* go = GameObject::Create("p");
                         go->SetActive(false);
                         CoreProbe::nextLabel = "p";
                         go->AddComponent<CoreProbe>();
                         CoreProbe::nextLabel = "probe";
                         at(2, [] { FindInactive("p")->SetActive(true); });
                     },
                     [](Engine& e) { RunN(e, 3); }, cat({{"Awake@2", "OnEnable@2", "Start@3"}, frame(3)})});

    cases.push_back({"disabled component: Awake only, enabled in frame 2",
                     [](auto at) {
                         // NewProbe returns with Awake and OnEnable already run, so disabling logs
                         // an OnDisable in frame 0. Start is held back until the frame after the
                         // component is enabled again.
                         CoreProbe* p = NewProbe("p");
                         p->SetEnabled(false);
                         Ref<CoreProbe> ref(p);
                         at(2, [ref] { ref->SetEnabled(true); });
                     },
                     [](Engine& e) { RunN(e, 3); },
                     cat({{"Awake@0", "OnEnable@0", "OnDisable@0", "OnEnable@2", "Start@3"}, frame(3)})});

    cases.push_back({"Destroy in frame 2: hooks stop, OnDisable and OnDestroy at the end of the frame",
                     [](auto at) {
                         Ref<CoreProbe> ref(NewProbe("p"));
                         // The driver updates before the probe, so in frame 2 the probe has had
                         // its FixedUpdate but gets no Update. The ref still tests true right
                         // after Destroy, because the object lives until the end of the frame.
                         at(2, [ref] {
                             Destroy(ref->gameObject());
                             // Logged under "p" so that the check takes its place in the sequence
                             // among the hooks; it carries no frame number.
                             CoreProbe::log.push_back({"p", ref ? "still usable" : "gone"});
                         });
                     },
                     [](Engine& e) { RunN(e, 3); },
                     cat({{"Awake@0", "OnEnable@0", "Start@1"},
                          frame(1),
                          {"FixedUpdate@2", "still usable", "OnDisable@2", "OnDestroy@2"}})});

    cases.push_back({"DestroyImmediate in frame 2: at once",
                     [](auto at) {
                         Ref<CoreProbe> ref(NewProbe("p"));
                         // Unlike Destroy, both closing hooks run inside the call, so they are
                         // logged before the line below it, and by then the ref tests false.
                         at(2, [ref] {
                             DestroyImmediate(ref->gameObject());
                             CoreProbe::log.push_back({"p", ref ? "still usable" : "gone"});
                         });
                     },
                     [](Engine& e) { RunN(e, 3); },
                     cat({{"Awake@0", "OnEnable@0", "Start@1"},
                          frame(1),
                          {"FixedUpdate@2", "OnDisable@2", "OnDestroy@2", "gone"}})});

    cases.push_back({"parent deactivated in frame 2, reactivated in frame 3",
                     [](auto at) {
                         GameObject* parent = GameObject::Create("parent");
                         NewProbe("p", parent->transform());
                         Ref<GameObject> ref(parent);
                         // The driver runs ahead of the probe in Update. Switching off in frame 2
                         // therefore costs the probe that frame's Update and LateUpdate, while
                         // switching on in frame 3 still gives it both, but no FixedUpdate, as
                         // that pass is over. Start does not run a second time.
                         at(2, [ref] { ref->SetActive(false); });
                         at(3, [ref] { ref->SetActive(true); });
                     },
                     [](Engine& e) { RunN(e, 4); },
                     cat({{"Awake@0", "OnEnable@0", "Start@1"},
                          frame(1),
                          {"FixedUpdate@2", "OnDisable@2"},
                          {"OnEnable@3", "Update@3", "LateUpdate@3"},
                          frame(4)})});

    cases.push_back(
        {"time scale 0: no fixed step at all",
         [](auto) {
             NewProbe("p");
             // Nothing here sets the scale back, so the next row depends on a new Engine starting
             // at normal speed.
             Time::SetTimeScale(0);
         },
         [](Engine& e) { RunN(e, 2); },
         {"Awake@0", "OnEnable@0", "Start@1", "Update@1", "LateUpdate@1", "Update@2", "LateUpdate@2"}});

    cases.push_back({"a half-second frame runs at most 5 fixed steps and drops the backlog",
                     [](auto) { NewProbe("p"); },
                     [](Engine& e) {
                         // Half a second holds 30 steps of 1/60 s, of which 5 run. If the other 25
                         // were kept, frames 2 and 3 would show more than one FixedUpdate each.
                         e.Frame(0.5);
                         e.Frame(1.0 / 60.0);
                         e.Frame(1.0 / 60.0);
                     },
                     cat({{"Awake@0", "OnEnable@0", "Start@1", "FixedUpdate@1", "FixedUpdate@1",
                           "FixedUpdate@1", "FixedUpdate@1", "FixedUpdate@1", "Update@1", "LateUpdate@1"},
                          frame(2),
                          frame(3)})});
    return cases;
}

} // namespace

// Each row gets its own engine. The driver is made before setup runs, because hooks go in creation
// order and its actions must come before the tested probe's Update.
TEST(Lifecycle, HookOrderTable) {
    Debug::SetEchoToStderr(false);
    RegisterCoreProbes();
    for (const LifecycleCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // The log is static and outlives each row's engine, so it has to be emptied between rows.
        CoreProbe::log.clear();
        Engine engine(CoreOptions());
        std::vector<std::pair<int, std::function<void()>>> actions;
        CoreProbe* driver = NewProbe("driver");
        // Holds the list by reference, so actions that setup adds afterwards are seen. An action
        // must not add another one while it runs, since that would grow the vector being looped
        // over.
        driver->onUpdate = [&actions] {
            for (auto& [frame, act] : actions)
                if (frame == Time::frameCount())
                    act();
        };
        c.setup([&actions](int frame, std::function<void()> act) {
            actions.emplace_back(frame, std::move(act));
        });
        c.run(engine);
        EXPECT_EQ(CoreProbe::Events("p"), c.expected);
    }
    Debug::SetEchoToStderr(true);
}

// A frame length and a fixed step that are nearly equal could round to 0 steps in one frame and 2
// in the next. Mixing double and float lengths checks that this does not happen; 600 frames of
// 1/60 s must add up to 10 s.
TEST_F(CoreTest, SixtyHertzFramesGiveExactlyOneFixedStepEach) {
    CoreProbe* p = NewProbe("p");
    int steps = 0;
    int framesWithOtherCount = 0;
    p->onFixedUpdate = [&] { ++steps; };
    for (int i = 0; i < 600; ++i) {
        steps = 0;
        if (i % 2)
            engine->Frame(1.0 / 60.0); // a driver's double-precision frame length
        else
            engine->RunFrames(1); // the virtual clock's float one
        if (steps != 1)
            ++framesWithOtherCount;
    }
    EXPECT_EQ(framesWithOtherCount, 0);
    EXPECT_NEAR(Time::fixedTime(), 10.0f, 1e-3f);
}

// The same deltaTime() call gives the fixed step inside FixedUpdate and the scaled frame length
// inside Update. At half speed a frame of 1/15 s becomes 1/30 s, which is two steps of 1/60 s.
TEST_F(CoreTest, HooksSeeTheirOwnDeltaTime) {
    CoreProbe* p = NewProbe("p");
    std::vector<float> fixed, frame;
    p->onFixedUpdate = [&] { fixed.push_back(Time::deltaTime()); };
    p->onUpdate = [&] { frame.push_back(Time::deltaTime()); };
    Time::SetTimeScale(0.5f);
    engine->Frame(1.0 / 15.0); // two fixed steps of scaled time
    ASSERT_EQ(fixed.size(), 2u);
    EXPECT_FLOAT_EQ(fixed[0], Time::fixedDeltaTime());
    ASSERT_EQ(frame.size(), 1u);
    EXPECT_NEAR(frame[0], 0.5f / 15.0f, 1e-6f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 15.0f, 1e-6f);
}

namespace {
// One list shared by all the types below, so the order between different types and objects can be
// compared too.
std::vector<std::string> g_hookCalls;
// Each overrides a different hook; the late one's subclass only inherits its hook.
class FixedOnly : public Component {
public:
    void FixedUpdate() override { g_hookCalls.push_back(gameObject()->name() + ":Fixed"); }
    static void Reflect(Reflector&) {}
};
class LateOnly : public Component {
public:
    void LateUpdate() override { g_hookCalls.push_back(gameObject()->name() + ":Late"); }
    static void Reflect(Reflector&) {}
};
// Declares no hook of its own, so it is called only if the search for overriding types also sees
// what a base class overrides.
class InheritsLate final : public LateOnly {};
class UpdateOnly : public Component {
public:
    std::function<void()> onUpdate;
    void Update() override {
        g_hookCalls.push_back(gameObject()->name() + ":Update");
        if (onUpdate)
            onUpdate();
    }
    static void Reflect(Reflector&) {}
};
} // namespace

TEST_F(CoreTest, EachHookReachesTheTypesThatOverrideItInheritedOrNotInCreationOrder) {
    ComponentRegistry::Register<FixedOnly>("FixedOnly");
    ComponentRegistry::Register<LateOnly>("LateOnly");
    ComponentRegistry::Register<InheritsLate>("InheritsLate");
    ComponentRegistry::Register<UpdateOnly>("UpdateOnly");
    g_hookCalls.clear();
    GameObject::Create("a")->AddComponent<InheritsLate>();
    GameObject::Create("b")->AddComponent<FixedOnly>();
    auto* killer = GameObject::Create("c")->AddComponent<UpdateOnly>();
    GameObject* doomed = GameObject::Create("d");
    doomed->AddComponent<LateOnly>();
    // Added after LateOnly on the same object, yet expected to log first, since the fixed pass
    // comes before the late one.
    doomed->AddComponent<FixedOnly>();
    engine->RunFrames(1);
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"b:Fixed", "d:Fixed", "c:Update", "a:Late", "d:Late"}));

    // Destroyed during Update: its LateUpdate of that frame and every later hook are skipped,
    // and the lists close up over it.
    g_hookCalls.clear();
    // By the time this runs, "d" has already had its FixedUpdate for the frame, so "d:Fixed" shows
    // up once more in the expected list and "d:Late" does not.
    killer->onUpdate = [&] { Destroy(doomed); };
    engine->RunFrames(1);
    // The object is gone after that frame, so the callback must not use the pointer again.
    killer->onUpdate = nullptr;
    engine->RunFrames(1);
    EXPECT_EQ(g_hookCalls, (std::vector<std::string>{"b:Fixed", "d:Fixed", "c:Update", "a:Late", "b:Fixed",
                                                     "c:Update", "a:Late"}));
}

// A benchmark's Start timer hears of every Start once, whether it ran before the frame's first
// fixed step or in a frame without one, and changes nothing of the order the hooks run in.
TEST_F(CoreTest, TheStartTimerHearsEveryStartOnceAndChangesNoHook) {
    std::vector<std::string> heard;
    // The cast holds because every component started in this test is a CoreProbe.
    engine->SetStartTimer(
        [&](const Component& c, double) { heard.push_back(static_cast<const CoreProbe&>(c).label); });
    NewProbe("a");
    NewProbe("b");
    engine->RunFrames(1); // a fixed step: the Starts run before it
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(CoreProbe::Events("a"),
              (std::vector<std::string>{"Awake@0", "OnEnable@0", "Start@1", "FixedUpdate@1", "Update@1",
                                        "LateUpdate@1"}));
    // Without a fixed step the Starts run from another place in the frame. "c" is made after frame
    // 1, so it wakes in 1 and starts in 2; running two frames shows that it is reported once and
    // that "a" and "b" are not reported again.
    Time::SetTimeScale(0);
    NewProbe("c");
    engine->RunFrames(2); // no fixed step: in the frame's own work
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(CoreProbe::Events("c"),
              (std::vector<std::string>{"Awake@1", "OnEnable@1", "Start@2", "Update@2", "LateUpdate@2",
                                        "Update@3", "LateUpdate@3"}));
}
