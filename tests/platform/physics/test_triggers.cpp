#include "PhysicsFixture.h"

#include "platform/physics/CapsuleCollider.h"

#include <cmath>
#include <limits>

namespace {

// A body that glides along +z at 6 m/s without gravity, through whatever stands at z = 0.
GameObject* Glider(const std::string& name, float startZ, bool trigger = false,
                   bool colliderOnChild = false) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition({0, 1, startZ});
    // The collider may sit on a child while the Rigidbody stays on the parent. Events then name
    // the child, as they name the object that holds the collider.
    GameObject* shapeHolder = go;
    if (colliderOnChild) {
        shapeHolder = GameObject::Create(name + "Shape", go->transform());
        shapeHolder->transform()->SetLocalPosition({0, 0, 0});
    }
    shapeHolder->AddComponent<SphereCollider>()->isTrigger = trigger;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, 0, 6});
    return go;
}

} // namespace

// One row of the crossing table. The default for kinematic lets the rows for ordinary bodies stop
// after four values.
struct PassCase {
    const char* name;
    bool gateIsTrigger;
    bool gliderIsTrigger;
    bool colliderOnChild;
    bool kinematic = false; // moved from code; triggers still see it, though no contact moves it
};

TEST_F(PhysicsTest, PassingThroughATriggerEntersOnceAndExitsOnce) {
    // Every row has a trigger on at least one side, so nothing blocks the way and the same enter
    // and exit are expected throughout.
    const PassCase cases[] = {
        {"static trigger, solid body", true, false, false},
        {"trigger against trigger", true, true, false},
        {"solid gate, trigger on the body", false, true, false},
        {"body's collider on a child", true, false, true},
        {"static trigger, kinematic solid body", true, false, false, true},
        {"solid gate, trigger on a kinematic body", false, true, false, true},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* gate = StaticBox("Gate", {0, 1, 0}, {2, 2, 0.5f}, 0);
        gate->GetComponent<BoxCollider>()->isTrigger = c.gateIsTrigger;
        auto* gateLog = gate->AddComponent<TriggerLog>();
        GameObject* glider = Glider("Glider", -3, c.gliderIsTrigger, c.colliderOnChild);
        auto* bodyLog = glider->AddComponent<TriggerLog>();
        if (c.kinematic) {
            auto* rb = glider->GetComponent<Rigidbody>();
            rb->isKinematic = true;
            // 120 moves of 0.1 m make 12 m, the same trip from z = -3 to 9 that the free body
            // makes in two seconds at 6 m/s.
            for (int i = 0; i < 120; ++i) {
                rb->MovePosition(glider->transform()->position() + Vector3(0, 0, 0.1f));
                Steps(1);
            }
        } else {
            engine->RunSeconds(2); // 12 m: in and out again
        }

        // The gate hears the name of the object holding the collider. The glider's own log reads
        // "Gate" in either case, as the gate's collider sits on the gate itself.
        const std::string other = c.colliderOnChild ? "GliderShape" : "Glider";
        EXPECT_EQ(gateLog->events, (std::vector<std::string>{"enter " + other, "exit " + other}));
        EXPECT_EQ(bodyLog->events, (std::vector<std::string>{"enter Gate", "exit Gate"}));
        EXPECT_GT(glider->transform()->position().z, 8.0f) << "a trigger pushes nothing";
        // The next row builds a gate and a glider in the same places, so both must be gone before
        // it starts.
        DestroyImmediate(gate);
        DestroyImmediate(glider);
    }
}

TEST_F(PhysicsTest, TriggerCallbacksReachColliderObjectAndBodyObject) {
    GameObject* gate = StaticBox("Gate", {0, 1, 0}, {2, 2, 0.5f}, 0);
    gate->GetComponent<BoxCollider>()->isTrigger = true;
    auto* gateLog = gate->AddComponent<TriggerLog>();
    // A second log on the same object shows that each component there gets the callback, not just
    // the first one found.
    auto* gateLog2 = gate->AddComponent<TriggerLog>();
    GameObject* glider = Glider("Glider", -3, false, true);
    auto* bodyLog = glider->AddComponent<TriggerLog>();
    auto* childLog = glider->transform()->GetChild(0)->gameObject()->AddComponent<TriggerLog>();
    auto* disabled = glider->AddComponent<TriggerLog>();
    disabled->SetEnabled(false);
    // Half a second at 6 m/s is 3 m, which brings the glider from -3 to the middle of the gate:
    // the enter has come and the exit has not.
    engine->RunSeconds(0.5); // inside the gate now
    for (TriggerLog* log : {gateLog, gateLog2})
        EXPECT_EQ(log->events, std::vector<std::string>{"enter GliderShape"});
    EXPECT_EQ(childLog->events, std::vector<std::string>{"enter Gate"});
    EXPECT_EQ(bodyLog->events, std::vector<std::string>{"enter Gate"});
    EXPECT_TRUE(disabled->events.empty());
}

TEST_F(PhysicsTest, EachColliderPairEntersOnceHoweverManyContacts) {
    // A box lying in a trigger mesh touches it at many triangles and contact points at once;
    // a body with two colliders in the same trigger makes two pairs, each reported once, and
    // each names the right part of the body.
    auto mesh = std::make_shared<Mesh>();
    // Eleven rows of two vertices, 0.2 m apart, run from z = -1 to 1.
    for (int i = 0; i <= 10; ++i) {
        mesh->vertices.push_back({-2, 0, i * 0.2f - 1});
        mesh->vertices.push_back({2, 0, i * 0.2f - 1});
    }
    // Each gap between rows becomes two triangles: for i = 0 these are (0, 2, 1) and (1, 2, 3),
    // wound so that the cross product of their edges points up. Ten gaps give twenty triangles.
    for (int i = 0; i < 10; ++i)
        mesh->triangles.insert(mesh->triangles.end(),
                               {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
    mesh->MarkChanged();
    GameObject* pad = GameObject::Create("Pad");
    auto* mc = pad->AddComponent<MeshCollider>();
    mc->sharedMesh = mesh;
    mc->isTrigger = true;
    auto* padLog = pad->AddComponent<TriggerLog>();

    GameObject* body = GameObject::Create("Body");
    // At this height the Front box reaches from -0.1 to 0.5 and cuts the pad's plane over several
    // rows of triangles. Top hangs 3 m higher, with its underside at 2.7, and must stay
    // unreported.
    body->transform()->SetPosition({0, 0.2f, 0});
    auto* rb = body->AddComponent<Rigidbody>();
    // Without this the body would fall through the pad, since a trigger holds nothing up, and
    // exits would join the list.
    rb->useGravity = false;
    GameObject* front = GameObject::Create("Front", body->transform());
    front->transform()->SetLocalPosition({0, 0, 0.5f});
    front->AddComponent<BoxCollider>()->size = {1, 0.6f, 0.6f};
    GameObject* top = GameObject::Create("Top", body->transform());
    top->transform()->SetLocalPosition({0, 3, 0});
    top->AddComponent<BoxCollider>();
    GameObject* back = GameObject::Create("Back", body->transform());
    back->transform()->SetLocalPosition({0, 0, -0.5f});
    back->AddComponent<CapsuleCollider>()->height = 0.6f;
    engine->RunSeconds(1);
    EXPECT_EQ(padLog->Count("enter Front"), 1);
    EXPECT_EQ(padLog->Count("enter Back"), 1);
    EXPECT_EQ(padLog->Count("enter Top"), 0);
    // The total rules out exits and any event under another name, which the separate counts would
    // miss.
    EXPECT_EQ(padLog->events.size(), 2u);
}

TEST_F(PhysicsTest, LayerMatrixFiltersTriggersAndContacts) {
    // kApart and Default never meet; Ghost and Ground never meet.
    GameObject* gate = StaticBox("Gate", {0, 1, 0}, {2, 2, 0.5f}, kApart);
    gate->GetComponent<BoxCollider>()->isTrigger = true;
    auto* gateLog = gate->AddComponent<TriggerLog>();
    GameObject* glider = Glider("Glider", -3); // Default layer
    engine->RunSeconds(1);
    EXPECT_TRUE(gateLog->events.empty());
    glider->SetLayer(kGround); // a layer that does meet it: the change applies at once
    // The first flight carried the glider to about z = 3, past the gate. It goes back to the
    // start, and its kept speed takes it through a second time.
    glider->transform()->SetPosition({0, 1, -3});
    engine->RunSeconds(1);
    EXPECT_EQ(gateLog->events, (std::vector<std::string>{"enter Glider", "exit Glider"}));

    Ground();
    // Fifty metres down the z axis, well away from the gate, and 2 m to the side of the other ball
    // so the two do not touch.
    GameObject* ghost = Ball("Ghost", {0, 2, 50}, 0.5f, kGhost);
    GameObject* solid = Ball("Solid", {2, 2, 50}, 0.5f, 0);
    engine->RunSeconds(2);
    // Two seconds of free fall would cover about 19.6 m, so a ball that nothing stops is far below
    // -5.
    EXPECT_LT(ghost->transform()->position().y, -5.0f) << "falls through the ground";
    EXPECT_NEAR(solid->transform()->position().y, 0.5f, 0.05f) << "rests on it";

    ProjectSettings::SetLayersCollide(kGhost, kGround, true); // the matrix read again
    ghost->transform()->SetPosition({0, 2, 50});
    // Moving a body keeps its velocity, so the speed gathered in the first fall has to be cleared
    // for a fair second drop.
    ghost->GetComponent<Rigidbody>()->SetVelocity(Vector3::zero);
    ghost->SetLayer(0);
    // The ghost ends on the layer it had before, so only the changed matrix entry can account for
    // its landing this time.
    ghost->SetLayer(kGhost);
    engine->RunSeconds(2);
    EXPECT_NEAR(ghost->transform()->position().y, 0.5f, 0.05f);
}

// Destroys or deactivates things from inside its callback.
class Wrecker : public Component {
public:
    enum Mode { DestroyOther, DeactivateOther, DestroySelf, DestroyOtherNow } mode = DestroyOther;
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider& other) override {
        // Counted before the switch acts, as DestroySelf is aimed at the very object that holds
        // the counter.
        ++enters;
        switch (mode) {
        case DestroyOther:
            Destroy(other.gameObject());
            break;
        case DeactivateOther:
            other.gameObject()->SetActive(false);
            break;
        case DestroySelf:
            Destroy(gameObject());
            break;
        case DestroyOtherNow:
            DestroyImmediate(other.gameObject());
            break;
        }
    }
    void OnTriggerExit(Collider&) override { ++exits; }
};

TEST_F(PhysicsTest, CallbacksMayDestroyOrDeactivateAnything) {
    for (auto mode :
         {Wrecker::DestroyOther, Wrecker::DeactivateOther, Wrecker::DestroySelf, Wrecker::DestroyOtherNow}) {
        SCOPED_TRACE(static_cast<int>(mode));
        GameObject* gate = StaticBox("Gate", {0, 1, 0}, {2, 2, 0.5f}, 0);
        gate->GetComponent<BoxCollider>()->isTrigger = true;
        auto* wrecker = gate->AddComponent<Wrecker>();
        wrecker->mode = mode;
        // In the DestroySelf case the raw pointer outlives its object. The Ref turns false when
        // the object dies, so everything after the run goes through it.
        Ref<Wrecker> wreckerRef(wrecker);
        // Two gliders entering in the same step, one behind the other's side.
        GameObject* a = Glider("A", -1.5f);
        GameObject* b = Glider("B", -1.5f);
        b->transform()->SetPosition({0.5f, 1, -1.5f});
        auto* aLog = a->AddComponent<TriggerLog>();
        Ref<TriggerLog> aLogRef(aLog);
        engine->RunSeconds(2);
        if (mode == Wrecker::DestroySelf) {
            EXPECT_FALSE(wreckerRef);
        } else {
            EXPECT_EQ(wreckerRef->enters, 2);
            EXPECT_EQ(wreckerRef->exits, 0) << "objects that leave by dying or deactivating send no exit";
            // The Ref is tested first, so a log destroyed along with its glider is never read.
            EXPECT_FALSE(aLogRef && aLogRef->isActiveAndEnabled() && aLogRef->Count("exit Gate") > 0);
        }
        if (GameObject* g = wreckerRef ? wreckerRef->gameObject() : nullptr)
            DestroyImmediate(g);
        // DeactivateOther leaves its gliders alive but inactive, and they too must go before the
        // next mode builds new ones.
        for (Rigidbody* rb : FindObjectsOfType<Rigidbody>(true))
            DestroyImmediate(rb->gameObject());
    }
}

TEST_F(PhysicsTest, DeactivatedColliderLeavesSilentlyAndReentersWhenBack) {
    GameObject* gate = StaticBox("Gate", {0, 1, 0}, {2, 2, 2}, 0);
    gate->GetComponent<BoxCollider>()->isTrigger = true;
    auto* gateLog = gate->AddComponent<TriggerLog>();
    GameObject* ball = Ball("Ball", {0, 1, 0});
    ball->GetComponent<Rigidbody>()->useGravity = false;
    Steps(3);
    EXPECT_EQ(gateLog->events, std::vector<std::string>{"enter Ball"});
    // The ball hangs at the gate's centre without gravity, so deactivation is the only thing that
    // can end the overlap.
    ball->SetActive(false);
    Steps(3);
    EXPECT_EQ(gateLog->events, std::vector<std::string>{"enter Ball"});
    ball->SetActive(true);
    Steps(3);
    // Two enters with no exit between them: a listener that balances one count against the other
    // would drift when objects are switched off inside a trigger.
    EXPECT_EQ(gateLog->events, (std::vector<std::string>{"enter Ball", "enter Ball"}));
}

// A body's trigger whose size, centre or scale changes while the race runs (a pulsing sensor box)
// is rebuilt at once and never used after its old shape is gone. Bullet is not instrumented, so
// the sanitizer build catches a stale shape by filling freed memory (max_free_fill_size): then
// Bullet's next call through it crashes this test.
TEST_F(PhysicsTest, ATriggerOnABodyChangingShapeEveryStepIsRebuiltSafely) {
    struct Case {
        const char* name;
        void (*change)(BoxCollider& sensor, int step);
    };
    const Case cases[] = {
        {"size",
         [](BoxCollider& s, int i) { s.size = Vector3(1, 1, 1) * (1 + 0.2f * static_cast<float>(i)); }},
        {"centre", [](BoxCollider& s, int i) { s.center = Vector3(0, 0, 0.2f * static_cast<float>(i)); }},
        {"scale",
         [](BoxCollider& s, int i) {
             s.transform()->SetLocalScale(Vector3(1, 1, 1) * (1 + 0.2f * static_cast<float>(i)));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* gate = StaticBox("Gate", {0, 1, 4}, {2, 2, 0.5f}, 0);
        gate->GetComponent<BoxCollider>()->isTrigger = true;
        GameObject* car = Ball("Car", {0, 1, 0});
        car->GetComponent<Rigidbody>()->useGravity = false;
        GameObject* sensorObject = GameObject::Create("Sensor", car->transform());
        auto* sensor = sensorObject->AddComponent<BoxCollider>();
        sensor->isTrigger = true;
        auto* log = car->AddComponent<TriggerLog>();
        for (int i = 0; i < 40; ++i) {
            c.change(*sensor, i);
            Steps(1);
        }
        // The grown or shifted box reaches the gate 4 m ahead: the new shape is the one in the world.
        EXPECT_EQ(log->Count("enter Gate"), 1);
        DestroyImmediate(gate);
        DestroyImmediate(car);
    }
}

// A size that is not a number or infinite stays what it is: the shape is built once for it, not
// again every step.
TEST_F(PhysicsTest, ANonFiniteTriggerSizeIsBuiltOnceNotEveryStep) {
    const float sizes[] = {std::nanf(""), std::numeric_limits<float>::infinity()};
    for (const float bad : sizes) {
        SCOPED_TRACE(bad);
        GameObject* car = Ball("Car", {0, 1, 0});
        car->GetComponent<Rigidbody>()->useGravity = false;
        GameObject* sensorObject = GameObject::Create("Sensor", car->transform());
        auto* sensor = sensorObject->AddComponent<BoxCollider>();
        sensor->isTrigger = true;
        sensor->size = Vector3(1, bad, 1);
        Steps(3);
        const uint64_t before = PhysicsModule::bulletAllocationCount();
        Steps(30);
        EXPECT_EQ(PhysicsModule::bulletAllocationCount(), before);
        DestroyImmediate(car);
    }
}
