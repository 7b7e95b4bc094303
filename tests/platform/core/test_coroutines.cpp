// Stepwise routines: where in the frame each wait resumes, and when a routine stops for good.
#include "CoreFixture.h"

#include "platform/core/AsyncOperation.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"

namespace {

// Routines log into the probe log under "p" so their place among the hooks shows.
void Mark(const std::string& what) {
    // The label is the literal "p", so these entries interleave with hooks only in tests whose
    // probe is also named "p". The "@frame" suffix has the form CoreProbe uses for its own hooks.
    CoreProbe::log.push_back({"p", what + "@" + std::to_string(Time::frameCount())});
}

// "begin" is logged before the first wait, so its frame shows that StartCoroutine runs the body at
// once, up to its first suspension.
Coroutine AfterNextFrame() {
    Mark("begin");
    co_await NextFrame{};
    Mark("resumed");
}

// Two waits in a row check that one end of frame satisfies only one of them: started in frame 1,
// it logs end@1 and then end@2.
Coroutine TwoEndsOfFrame() {
    co_await EndOfFrame{};
    Mark("end");
    co_await EndOfFrame{};
    Mark("end");
}

Coroutine AfterFixedUpdate() {
    co_await WaitForFixedUpdate{};
    Mark("fixed");
}

// The frame number goes out through a pointer because the routine finishes long after the call
// that started it. A caller's 0 that is still 0 means the wait has not ended.
Coroutine AfterSeconds(float s, int* frame) {
    co_await WaitForSeconds(s);
    *frame = Time::frameCount();
}

Coroutine AfterRealSeconds(float s, int* frame) {
    co_await WaitForSecondsRealtime(s);
    *frame = Time::frameCount();
}

Coroutine WhenTrue(const bool* flag) {
    // The condition reads through the pointer each time it is evaluated, so a later change to the
    // caller's variable is seen.
    co_await WaitUntil([flag] { return *flag; });
    Mark("until");
}

// With n = 3 and a start in frame 0, the waits end in frames 1, 2 and 3, so the name is logged in
// frame 3.
Coroutine ForFrames(int n, const char* name) {
    for (int i = 0; i < n; ++i)
        co_await NextFrame{};
    Mark(name);
}

Coroutine AwaitOther(Component* owner) {
    co_await owner->StartCoroutine(ForFrames(3, "inner done"));
    Mark("outer resumed");
}

// The operation is taken by value, so the coroutine's own frame shares ownership of it for as long
// as the wait lasts.
Coroutine AwaitSceneLoad(std::shared_ptr<AsyncOperation> op, std::string* sceneSeen) {
    co_await op;
    *sceneSeen = SceneManager::GetActiveScene()->name();
    Mark("loaded");
}

// Sets a flag when the routine's frame is freed, to show a stopped routine is really gone.
struct FrameGuard {
    bool* freed;
    ~FrameGuard() { *freed = true; }
};

Coroutine Forever(bool* freed) {
    // The loop has no exit, so once this local exists it is destroyed only when the suspended
    // coroutine itself is destroyed. That makes the flag proof of cleanup and not of a normal
    // finish.
    FrameGuard guard{freed};
    for (;;) {
        Mark("tick");
        co_await NextFrame{};
    }
}

using Seq = std::vector<std::string>;

} // namespace

using Coroutines = CoreTest;

TEST_F(Coroutines, NextFrameResumesAfterUpdateOfTheFollowingFrame) {
    CoreProbe* p = NewProbe("p");
    p->StartCoroutine(AfterNextFrame());
    engine->RunFrames(1);
    // Awake and OnEnable come from AddComponent, before any frame has run, while Start waits for
    // frame 1. The resumption falls between Update and LateUpdate.
    EXPECT_EQ(CoreProbe::Events("p"), (Seq{"Awake@0", "OnEnable@0", "begin@0", "Start@1", "FixedUpdate@1",
                                           "Update@1", "resumed@1", "LateUpdate@1"}));
}

TEST_F(Coroutines, NextFrameStartedInUpdateWaitsForTheNextFrame) {
    CoreProbe* p = NewProbe("p");
    p->onUpdate = [p] {
        if (Time::frameCount() == 1)
            p->StartCoroutine(AfterNextFrame());
    };
    engine->RunFrames(2);
    const Seq events = CoreProbe::Events("p");
    // The first three entries, Awake@0, OnEnable@0 and Start@1, are skipped, leaving only the
    // per-frame order.
    EXPECT_EQ(Seq(events.begin() + 3, events.end()),
              (Seq{"FixedUpdate@1", "Update@1", "begin@1", "LateUpdate@1", "FixedUpdate@2", "Update@2",
                   "resumed@2", "LateUpdate@2"}));
}

TEST_F(Coroutines, EndOfFrameAndFixedUpdateWaits) {
    CoreProbe* p = NewProbe("p");
    p->onUpdate = [p] {
        // Both routines start during Update of frame 1. That frame's fixed step is already over,
        // so the fixed wait lasts until frame 2, while its end of frame is still to come and
        // resumes the other routine at once.
        if (Time::frameCount() == 1) {
            p->StartCoroutine(TwoEndsOfFrame());
            p->StartCoroutine(AfterFixedUpdate());
        }
    };
    engine->RunFrames(2);
    const Seq events = CoreProbe::Events("p");
    EXPECT_EQ(Seq(events.begin() + 3, events.end()),
              (Seq{"FixedUpdate@1", "Update@1", "LateUpdate@1", "end@1", "FixedUpdate@2", "fixed@2",
                   "Update@2", "LateUpdate@2", "end@2"}));
}

TEST_F(Coroutines, WaitForFixedUpdateNeverResumesAtTimeScaleZero) {
    CoreProbe* p = NewProbe("p");
    Time::SetTimeScale(0);
    p->StartCoroutine(AfterFixedUpdate());
    engine->RunFrames(30);
    Time::SetTimeScale(1);
    engine->RunFrames(1);
    const Seq events = CoreProbe::Events("p");
    // One resumption in total, together with the check that it is fixed@31, rules out any during
    // the 30 frames at scale zero.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("fixed@", 0) == 0; }),
              1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "fixed@31"), 1);
}

TEST_F(Coroutines, WaitForSecondsIsScaledAndRealtimeIsNot) {
    struct Row {
        float scale;
        int scaledFrame; // 0: still waiting after 300 frames
        int realtimeFrame;
    };
    // One second is 60 frames at full scale. At half scale each frame adds half as much game time,
    // so the scaled wait takes 120 frames, and at zero it never ends.
    for (const Row row : {Row{1.0f, 60, 60}, Row{0.5f, 120, 60}, Row{0.0f, 0, 60}}) {
        SCOPED_TRACE(row.scale);
        // A new engine for each row starts the frame count again at 0, which lets the table hold
        // absolute frame numbers.
        engine = std::make_unique<Engine>(CoreOptions());
        CoreProbe* p = NewProbe("p");
        Time::SetTimeScale(row.scale);
        int scaled = 0, real = 0;
        p->StartCoroutine(AfterSeconds(1.0f, &scaled));
        p->StartCoroutine(AfterRealSeconds(1.0f, &real));
        engine->RunFrames(300);
        EXPECT_EQ(scaled, row.scaledFrame);
        EXPECT_EQ(real, row.realtimeFrame);
    }
}

// A pause in the middle of a wait stops the wait's clock: a second of game time is still a
// second of game time, however long the pause lasts.
TEST_F(Coroutines, APauseInTheMiddleOfAWaitForSecondsStopsIt) {
    engine = std::make_unique<Engine>(CoreOptions());
    CoreProbe* p = NewProbe("p");
    int scaled = 0, real = 0;
    const int started = Time::frameCount();
    p->StartCoroutine(AfterSeconds(1.0f, &scaled));
    p->StartCoroutine(AfterRealSeconds(1.0f, &real));
    engine->RunFrames(30); // half a second of play
    Time::SetTimeScale(0);
    engine->RunFrames(300); // paused for five seconds
    EXPECT_EQ(scaled, 0) << "a pause does not count";
    // The real-time wait runs out 30 frames into the pause, so it must already be done here.
    EXPECT_EQ(real, started + 60) << "real time goes on";
    Time::SetTimeScale(1);
    engine->RunFrames(40);
    // 30 frames of play, 300 paused and 30 more of play make the full second. The last run of 40
    // frames leaves ten to spare, so a late resumption would show as a wrong number.
    EXPECT_EQ(scaled, started + 30 + 300 + 30) << "the other half second after the pause";
}

TEST_F(Coroutines, WaitUntilResumesInTheFrameTheConditionHolds) {
    CoreProbe* p = NewProbe("p");
    bool flag = false;
    p->StartCoroutine(WhenTrue(&flag));
    // The flag turns true inside Update of frame 5, and the condition is checked after Update, so
    // the routine goes on in that same frame.
    p->onUpdate = [&flag] { flag = Time::frameCount() >= 5; };
    engine->RunFrames(6);
    const Seq events = CoreProbe::Events("p");
    const auto at = std::find(events.begin(), events.end(), "until@5");
    ASSERT_NE(at, events.end());
    EXPECT_EQ(*(at - 1), "Update@5");
    // Counting both frames shows that the routine resumes once, although the flag stays true in
    // frame 6.
    EXPECT_EQ(std::count(events.begin(), events.end(), "until@5") +
                  std::count(events.begin(), events.end(), "until@6"),
              1);

    bool already = true;
    p->StartCoroutine(WhenTrue(&already));
    // No frame has run since frame 6, so this entry can only have been logged inside
    // StartCoroutine itself.
    EXPECT_EQ(CoreProbe::Events("p").back(), "until@6") << "a true condition does not suspend";
}

TEST_F(Coroutines, AwaitingAnotherRoutineResumesOnlyAfterItFinished) {
    CoreProbe* p = NewProbe("p");
    p->StartCoroutine(AwaitOther(p));
    engine->RunFrames(6);
    const Seq events = CoreProbe::Events("p");
    const auto inner = std::find(events.begin(), events.end(), "inner done@3");
    ASSERT_NE(inner, events.end());
    const auto outer = std::find_if(events.begin(), events.end(),
                                    [](const std::string& e) { return e.rfind("outer resumed@", 0) == 0; });
    ASSERT_NE(outer, events.end());
    // Both iterators point into the same list, so this compares the order of logging, which still
    // tells the two apart when they share a frame.
    EXPECT_GT(outer, inner);
    EXPECT_TRUE(*outer == "outer resumed@3" || *outer == "outer resumed@4") << *outer;
}

TEST_F(Coroutines, AwaitingASceneLoadResumesOnceTheNewSceneIsIn) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    CoreProbe* p = NewProbe("p");
    // The probe has to outlive the scene change, since a routine ends with its component and could
    // not report the load.
    DontDestroyOnLoad(p->gameObject());
    std::string seen;
    auto op = SceneManager::LoadSceneAsync("Level");
    ASSERT_NE(op, nullptr);
    p->StartCoroutine(AwaitSceneLoad(op, &seen));
    engine->RunFrames(3);
    EXPECT_EQ(seen, "Level");
    const Seq events = CoreProbe::Events("p");
    EXPECT_EQ(std::count(events.begin(), events.end(), "loaded@2"), 1);
}

TEST_F(Coroutines, ARoutineStopsWithItsComponentOrObject) {
    struct Row {
        const char* name;
        std::function<void(CoreProbe*)> stop;
    };
    const Row rows[] = {
        {"component destroyed", [](CoreProbe* p) { Destroy(p); }},
        {"object destroyed", [](CoreProbe* p) { Destroy(p->gameObject()); }},
        {"object deactivated", [](CoreProbe* p) { p->gameObject()->SetActive(false); }},
        {"parent deactivated",
         [](CoreProbe* p) { p->transform()->parent()->gameObject()->SetActive(false); }},
    };
    const auto ticks = [] {
        const Seq events = CoreProbe::Events("p");
        return std::count_if(events.begin(), events.end(),
                             [](const std::string& e) { return e.rfind("tick", 0) == 0; });
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        engine = std::make_unique<Engine>(CoreOptions());
        // The log is static and outlives the engine, so it is cleared for each row; otherwise
        // ticks() would count earlier rows too.
        CoreProbe::log.clear();
        GameObject* parent = GameObject::Create("parent");
        // A Ref is held instead of a raw pointer because two of the rows destroy the probe, and
        // the test below must be able to tell whether it still exists.
        Ref<CoreProbe> p(NewProbe("p", parent->transform()));
        bool freed = false;
        p->StartCoroutine(Forever(&freed));
        engine->RunFrames(2);
        row.stop(p.Get());
        engine->RunFrames(3);
        // The first tick comes from StartCoroutine in frame 0 and two more from the two frames
        // run. The stop happens between frames, so frame 3 must add none.
        EXPECT_EQ(ticks(), 3) << "frames 0, 1 and 2 only";
        EXPECT_TRUE(freed) << "the routine's frame is freed";
        // This matters for the row that deactivated the parent; the line after it covers the row
        // that deactivated the object itself.
        parent->SetActive(true);
        if (p)
            p->gameObject()->SetActive(true);
        engine->RunFrames(2);
        EXPECT_EQ(ticks(), 3) << "reactivating does not restart it";
    }
}

TEST_F(Coroutines, AnInactiveObjectStartsNoRoutine) {
    CoreProbe* p = NewProbe("p");
    p->gameObject()->SetActive(false);
    bool freed = false;
    // A refused start returns a handle that tests false, and the body never reaches its first
    // tick.
    EXPECT_FALSE(p->StartCoroutine(Forever(&freed)));
    engine->RunFrames(2);
    const Seq events = CoreProbe::Events("p");
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("tick", 0) == 0; }),
              0);
    EXPECT_TRUE(Debug::HasLineContaining("StartCoroutine: 'p' is inactive"));
}

TEST_F(Coroutines, InvokeAndInvokeRepeatingFireOnScaledTime) {
    CoreProbe* p = NewProbe("p");
    std::vector<int> once, repeating;
    p->Invoke(
        "once", [&] { once.push_back(Time::frameCount()); }, 0.5f);
    p->InvokeRepeating(
        "tick", [&] { repeating.push_back(Time::frameCount()); }, 0.25f, 0.5f);
    EXPECT_TRUE(p->IsInvoking("tick"));
    engine->RunFrames(80);
    EXPECT_EQ(once, (std::vector<int>{30}));
    EXPECT_FALSE(p->IsInvoking("once"));
    // The first call comes after 0.25 s, frame 15, and the rest every 0.5 s, or 30 frames. The
    // next would be frame 105, beyond the 80 run.
    EXPECT_EQ(repeating, (std::vector<int>{15, 45, 75}));

    p->CancelInvoke("tick");
    EXPECT_FALSE(p->IsInvoking("tick"));
    // This runs on to frame 140, past frame 105 where the cancelled timer would have fired next.
    engine->RunFrames(60);
    EXPECT_EQ(repeating.size(), 3u);

    // Held while time stands still; CancelInvoke() drops every timer of the component.
    p->Invoke(
        "a", [&] { once.push_back(Time::frameCount()); }, 0.1f);
    p->Invoke(
        "b", [&] { once.push_back(-1); }, 0.2f);
    Time::SetTimeScale(0);
    // 30 frames would be enough for both delays, 6 and 12 frames, if time were moving.
    engine->RunFrames(30);
    EXPECT_EQ(once.size(), 1u);
    Time::SetTimeScale(1);
    // Seven frames let "a" fire after 6 but leave "b" pending at 12, so the CancelInvoke() below
    // has a live timer to drop.
    engine->RunFrames(7);
    EXPECT_EQ(once.size(), 2u);
    p->CancelInvoke();
    engine->RunFrames(30);
    EXPECT_EQ(once.size(), 2u);
}

TEST_F(Coroutines, ATimerUsedAgainCarriesNothingOfItsLastUse) {
    // Fired and cancelled timers are kept for later calls: a new one must start clean.
    CoreProbe* p = NewProbe("p");
    CoreProbe* q = NewProbe("q");
    int ticks = 0, fresh = 0;
    p->InvokeRepeating(
        "tick", [&] { ++ticks; }, 0.1f, 0.1f);
    q->Invoke(
        "soon", [] {}, 0.05f);
    // In 20 frames "soon" fires and is finished, while "tick" repeats several times and is then
    // cancelled, so one timer of each kind is available for reuse.
    engine->RunFrames(20);
    p->CancelInvoke("tick");
    engine->RunFrames(2);
    const int ticksBefore = ticks;
    // Three timers share a name on one component, and each must still fire separately.
    for (int i = 0; i < 3; ++i)
        q->Invoke(
            "fresh", [&] { ++fresh; }, 0.2f);
    EXPECT_TRUE(q->IsInvoking("fresh"));
    // Timer names belong to a component, so q's "fresh" must not show up on p, even if it reuses a
    // timer p once had.
    EXPECT_FALSE(p->IsInvoking("fresh"));
    EXPECT_FALSE(p->IsInvoking("tick"));
    // This is two seconds for a 0.2 s delay, so a repeat interval left over from "tick" would push
    // the count past 3.
    engine->RunFrames(120);
    EXPECT_EQ(fresh, 3) << "each fires once, at its own time";
    EXPECT_EQ(ticks, ticksBefore);
    EXPECT_FALSE(q->IsInvoking("fresh"));
}

TEST_F(Coroutines, InvokeOnADestroyedComponentNeverFires) {
    CoreProbe* p = NewProbe("p");
    int calls = 0;
    p->Invoke(
        "late", [&] { ++calls; }, 0.1f);
    Destroy(p->gameObject());
    // The delay is only 6 frames, so 30 are ample for a surviving timer to fire.
    engine->RunFrames(30);
    EXPECT_EQ(calls, 0);
}
