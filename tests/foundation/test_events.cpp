/*
 * Exercises the event bus with small listeners that write to a vector owned by the test, so the
 * order and number of calls can be compared as one list. The first tests cover order, duplicates
 * and removal by name, by listener and as a whole. Later ones destroy listeners or change
 * subscriptions during a post, and the last two reload race scenes whose probes never unsubscribe.
 * Each test posts and compares at once, because handlers run before PostEvent returns.
 */
#include "FoundationFixture.h"

#include "platform/core/GameObject.h"

namespace {
class Listener : public Component {
public:
    // Not owned. It has to be set before the first post, and the vector must outlive the last post
    // that reaches this listener.
    std::vector<std::string>* out = nullptr;
    std::string name;
    void OnPlain() { out->push_back(name); }
    // A payload without a float would be logged with -1, so a lost value shows up in the list.
    // std::to_string writes six decimals, hence 0.5 as "0.500000".
    void OnArg(const PelArg& a) { out->push_back(name + ":" + std::to_string(PelFloat(a, -1))); }
    static void Reflect(Reflector&) {}
};

Listener* MakeListener(std::vector<std::string>& out, std::string name) {
    auto* l = GameObject::Create(name)->AddComponent<Listener>();
    l->out = &out;
    l->name = std::move(name);
    return l;
}
} // namespace

using EventBusTest = FoundationTest;

TEST_F(EventBusTest, PostToAnUnknownNameDoesNothing) {
    OrnEvents::Instance().PostEvent("N_NobodyListens", 1.0f);
    // Looking up a name in order to post must not leave an empty entry behind.
    EXPECT_FALSE(OrnEvents::Instance().dic_events.count("N_NobodyListens"));
}

TEST_F(EventBusTest, ListenersRunInSubscriptionOrderBeforePostReturns) {
    std::vector<std::string> out;
    auto& bus = OrnEvents::Instance();
    Listener* a = MakeListener(out, "a");
    Listener* b = MakeListener(out, "b");
    Listener* c = MakeListener(out, "c");
    // Subscribed as b, a, c but created as a, b, c, so the expected list can only come from
    // subscription order.
    bus.AddAction("N_Test", b, &Listener::OnArg);
    bus.AddAction("N_Test", a, &Listener::OnArg);
    bus.AddAction("N_Test", c, &Listener::OnPlain);
    bus.PostEvent("N_Test", 0.5f);
    EXPECT_EQ(out, (std::vector<std::string>{"b:0.500000", "a:0.500000", "c"}));
}

TEST_F(EventBusTest, ListenerAddedTwiceRunsTwiceAndOneDeleteRemovesBoth) {
    std::vector<std::string> out;
    auto& bus = OrnEvents::Instance();
    Listener* a = MakeListener(out, "a");
    Listener* b = MakeListener(out, "b");
    bus.AddAction("N_Test", a, &Listener::OnPlain);
    bus.AddAction("N_Test", b, &Listener::OnPlain);
    bus.AddAction("N_Test", a, &Listener::OnPlain);
    bus.PostEvent("N_Test");
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b", "a"}));

    // Same target, other method: a different listener, left alone.
    bus.AddAction("N_Test", a, &Listener::OnArg);
    // Matches on target and method together: both OnPlain entries of a go, while b and the OnArg
    // entry of a stay.
    bus.DeleteAction("N_Test", a, &Listener::OnPlain);
    out.clear();
    bus.PostEvent("N_Test", 2.0f);
    EXPECT_EQ(out, (std::vector<std::string>{"b", "a:2.000000"}));
    EXPECT_TRUE(bus.dic_events.count("N_Test")) << "the event itself stays";
}

TEST_F(EventBusTest, DeleteEventAndClearAllDropEverything) {
    std::vector<std::string> out;
    auto& bus = OrnEvents::Instance();
    Listener* a = MakeListener(out, "a");
    bus.AddAction("N_One", a, &Listener::OnPlain);
    bus.AddAction("N_Two", a, &Listener::OnPlain);
    bus.DeleteEvent("N_One");
    // Removing a name or a listener that was never added has to be a quiet no-op.
    bus.DeleteEvent("N_NeverThere");
    bus.DeleteAction("N_NeverThere", a, &Listener::OnPlain);
    bus.PostEvent("N_One");
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(bus.dic_events.count("N_One"));
    bus.ClearAllEvent();
    bus.PostEvent("N_Two");
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(bus.dic_events.empty());
}

TEST_F(EventBusTest, DestroyedListenersAreSkippedAndDropped) {
    std::vector<std::string> out;
    auto& bus = OrnEvents::Instance();
    Listener* a = MakeListener(out, "a");
    Listener* b = MakeListener(out, "b");
    bus.AddAction("N_Test", a, &Listener::OnPlain);
    bus.AddAction("N_Test", b, &Listener::OnPlain);
    // Destroy only marks the object and the removal comes with the next frame, which is why the
    // first post still reaches a and the second does not.
    Destroy(a->gameObject());
    bus.PostEvent("N_Test");
    EXPECT_EQ(out, (std::vector<std::string>{"a", "b"})) << "a deferred destroy still listens this frame";
    engine->RunFrames(1);
    out.clear();
    bus.PostEvent("N_Test");
    EXPECT_EQ(out, (std::vector<std::string>{"b"}));
    // Counts what is stored, not what was called: the dead entry has been removed from the list,
    // not merely passed over.
    EXPECT_EQ(bus.ListenerCount("N_Test"), 1u);
}

TEST_F(EventBusTest, DeadListenersAreDroppedWhenNewOnesSubscribe) {
    // An event that is rarely posted must not collect the listeners of every scene loaded.
    std::vector<std::string> out;
    auto& bus = OrnEvents::Instance();
    for (int i = 0; i < 50; ++i) {
        Listener* l = MakeListener(out, "l");
        bus.AddAction("N_Rare", l, &Listener::OnPlain);
        // Each listener dies straight after subscribing and the event is never posted, so only the
        // next AddAction can clear it out.
        DestroyImmediate(l->gameObject());
    }
    // One is allowed because the fiftieth listener dies after the last AddAction, with no later
    // call to drop it.
    EXPECT_LE(bus.ListenerCount("N_Rare"), 1u);
}

TEST_F(EventBusTest, ChangesDuringAPostTakeEffectForTheNextPost) {
    std::vector<std::string> out;
    auto& bus = OrnEvents::Instance();
    Listener* a = MakeListener(out, "a");
    Listener* late = MakeListener(out, "late");
    // Changes the bus from inside a handler: it adds to the very event being posted and deletes
    // another one, both of which must leave the running loop intact.
    struct Adder : Component {
        Listener* late = nullptr;
        void OnPost() {
            OrnEvents::Instance().AddAction("N_Test", late, &Listener::OnPlain);
            OrnEvents::Instance().DeleteEvent("N_Other");
        }
        static void Reflect(Reflector&) {}
    };
    auto* adder = GameObject::Create("adder")->AddComponent<Adder>();
    adder->late = late;
    bus.AddAction("N_Other", a, &Listener::OnPlain);
    bus.AddAction("N_Test", adder, &Adder::OnPost);
    bus.AddAction("N_Test", a, &Listener::OnPlain);
    bus.PostEvent("N_Test");
    // The adder runs first and subscribes late, yet this post keeps to the listeners it began
    // with.
    EXPECT_EQ(out, (std::vector<std::string>{"a"}));
    out.clear();
    bus.PostEvent("N_Test");
    // The adder subscribes late once more during this second post, but that entry too waits for
    // the next one, so late appears once.
    EXPECT_EQ(out, (std::vector<std::string>{"a", "late"}));
}

TEST_F(EventBusTest, PayloadsReachListenersAsPosted) {
    auto& bus = OrnEvents::Instance();
    // Static storage lets the lambda below write to it without a capture.
    static PelArg seen;
    bus.AddAction("N_Payload", [](const PelArg& a) { seen = a; });
    bus.PostEvent("N_Payload", true);
    EXPECT_TRUE(PelBool(seen));
    GameObject* go = GameObject::Create("announcer");
    bus.PostEvent("N_Payload", Ref<GameObject>(go));
    EXPECT_EQ(PelObject(seen), go);
    bus.PostEvent("N_Payload");
    // A post without a payload still calls the listener and hands it the empty alternative,
    // replacing the object kept from the post before.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(seen));
}

TEST_F(EventBusTest, AReloadedRaceSceneReachesOnlyItsNewListeners) {
    ASSERT_TRUE(engine->LoadSceneNow(OrnGameConfig::S_Game1));
    engine->LoadSceneNow(OrnGameConfig::S_Game1);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_EatStar);
    // The first load's probe went with its scene, so its subscription is dead although nobody
    // removed it. Only the second probe, with id 2, answers.
    EXPECT_EQ(RaceProbe::log, (std::vector<std::string>{"star@2"}));
}

TEST_F(EventBusTest, NRaceLoadsRunTheSharedResumeHandlerNTimes) {
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(engine->LoadSceneNow(OrnGameConfig::S_Game1));
    // Starts from 0 so that the 1 checked below must have been set by the handler.
    Time::SetTimeScale(0);
    OrnEvents::Instance().PostEvent(OrnGameConfig::N_GameResume);
    // The shared handler is static and has no target whose death could retire it, so one entry is
    // left by each load: four loads, four runs.
    EXPECT_EQ(RaceProbe::resumeRuns, 4);
    EXPECT_EQ(Time::timeScale(), 1.0f);
}
