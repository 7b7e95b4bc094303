/*
 * Builds box, sphere, capsule and mesh colliders in the world that PhysicsTest sets up and checks
 * their shape, owner and lifetime, mainly by casting rays at them. TiltedSquare and BoxMesh fill a
 * Mesh, and MeshObject hangs one on a new object. Changes made from code show up in the next
 * raycast without a step in between, except edits to a mesh's vertices, which wait for
 * MarkChanged. Tests about motion run the engine, then compare positions with simple ballistics,
 * resting heights or a reference run.
 */
#include "PhysicsFixture.h"

#include "platform/physics/CapsuleCollider.h"

#include <cmath>

namespace {

// A square of two triangles, tilted so that it rises along +z at the given angle.
std::shared_ptr<Mesh> TiltedSquare(float degrees, float half = 5) {
    auto mesh = std::make_shared<Mesh>();
    // With 30 degrees and half 5 the far edge ends up at y 2.5, z 4.33, while the centre stays at
    // the origin, where the tests aim their rays.
    const Quaternion tilt = Quaternion::Euler(-degrees, 0, 0);
    for (Vector3 v :
         {Vector3(-half, 0, -half), Vector3(half, 0, -half), Vector3(-half, 0, half), Vector3(half, 0, half)})
        mesh->vertices.push_back(tilt * v);
    // Edge 0 to 2 crossed with edge 0 to 1 is forward x right, which is up in the left-handed
    // axes. The shared diagonal 1-2 runs through the centre.
    mesh->triangles = {0, 2, 1, 1, 2, 3};
    mesh->MarkChanged();
    return mesh;
}

// The default layer 8 repeats PhysicsTest::kGround, which is protected and out of reach of a free
// function. A null mesh is passed on as it is, which the broken-mesh test uses.
GameObject* MeshObject(const std::string& name, std::shared_ptr<Mesh> mesh, bool convex = false,
                       int layer = 8) {
    GameObject* go = GameObject::Create(name);
    go->SetLayer(layer);
    auto* mc = go->AddComponent<MeshCollider>();
    mc->sharedMesh = std::move(mesh);
    mc->convex = convex;
    return go;
}

// A closed box-shaped mesh (a car part for the debris test), offset from its own origin.
std::shared_ptr<Mesh> BoxMesh(const Vector3& lo, const Vector3& hi) {
    auto mesh = std::make_shared<Mesh>();
    // The bits of i choose low or high for x, y and z: i = 5 is binary 101, so hi.x, lo.y, hi.z.
    for (int i = 0; i < 8; ++i)
        mesh->vertices.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    mesh->triangles = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                       2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->MarkChanged();
    return mesh;
}

} // namespace

TEST_F(PhysicsTest, RaycastHitsTriangleMeshWithItsNormal) {
    MeshObject("Slope", TiltedSquare(30))->transform()->SetPosition({0, 1, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-4f);
    EXPECT_NEAR(hit.distance, 9, 1e-4f);
    EXPECT_EQ(hit.collider->gameObject()->name(), "Slope");
    EXPECT_FALSE(hit.rigidbody);
    // Works out to (0, 0.866, -0.5).
    const Vector3 expected = Quaternion::Euler(-30, 0, 0) * Vector3::up; // leans back, towards -z
    EXPECT_NEAR(Vector3::Angle(hit.normal, expected), 0, 0.01f);
    EXPECT_LT(hit.normal.z, 0);
    // From below the normal faces the ray, whichever way the triangles wind.
    ASSERT_TRUE(Physics::Raycast({0, -10, 0}, Vector3::up, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(Vector3::Angle(hit.normal, -expected), 0, 0.01f);
    // Ray length and a ray that falls short.
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, 8.9f, Physics::AllLayers));
    EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::zero, 20, Physics::AllLayers));
}

TEST_F(PhysicsTest, RaycastHonoursLayerMasksAndTriggers) {
    StaticBox("Low", {0, 0, 0}, {2, 1, 2}, kGround);
    StaticBox("Mid", {0, 2, 0}, {2, 1, 2}, kCar);
    GameObject* trigger = StaticBox("Top", {0, 4, 0}, {2, 1, 2}, 0);
    trigger->GetComponent<BoxCollider>()->isTrigger = true;
    struct Case {
        int mask;
        bool triggers;
        const char* expected; // nearest from above, "" for a miss
    };
    // The box tops are at 0.5, 2.5 and 4.5, so from above the ray meets Top, then Mid, then Low.
    // The Ground mask must still find Low behind the nearer boxes: filtering has to happen during
    // the search, not on the nearest hit alone.
    const Case cases[] = {
        {Physics::AllLayers, false, "Mid"},
        {Physics::AllLayers, true, "Top"},
        {1 << kGround, false, "Low"},
        {1 << kGround, true, "Low"},
        {static_cast<int>(LayerMask::GetMask({"Ground", "Car"})), false, "Mid"},
        {1 << kGhost, true, ""},
        {0, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected) + " mask " + std::to_string(c.mask));
        RaycastHit hit;
        const bool found = Physics::Raycast({0, 10, 0}, Vector3::down, 20, c.mask, hit, c.triggers);
        EXPECT_EQ(found ? hit.collider->gameObject()->name() : std::string(), c.expected);
    }
}

TEST_F(PhysicsTest, ShapesFollowScaleCentreAndMovesFromCode) {
    GameObject* box = StaticBox("Box", {0, 0, 0}, {1, 1, 1}, 0);
    box->transform()->SetLocalScale({1, 4, 1});
    box->GetComponent<BoxCollider>()->center = {0, 0.25f, 0}; // scaled too: 1 m up
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    // Half of 1 x 4 is 2, plus the centre's 1, gives 3.
    EXPECT_NEAR(hit.point.y, 3, 1e-3f);
    // No step runs before the next raycast, so the query itself has to see the move: 3 - 2 = 1.
    box->transform()->SetPosition({0, -2, 0});
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 1, 1e-3f);
    // Height 2 x 4 = 8, half of it 4, plus 1 for the centre, minus 2 for the position: 3.
    box->GetComponent<BoxCollider>()->size = {1, 2, 1};
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 3, 1e-3f);

    GameObject* ball = GameObject::Create("Ball");
    ball->transform()->SetPosition({10, 0, 0});
    ball->transform()->SetLocalScale({1, 3, 2});
    ball->AddComponent<SphereCollider>()->radius = 0.5f; // the largest axis counts: 1.5 m
    ASSERT_TRUE(Physics::Raycast({10, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);

    GameObject* pill = GameObject::Create("Pill");
    pill->transform()->SetPosition({20, 0, 0});
    auto* capsule = pill->AddComponent<CapsuleCollider>();
    capsule->radius = 0.5f;
    capsule->height = 3;
    capsule->direction = 2; // along z
    ASSERT_TRUE(Physics::Raycast({20, 0, 10}, Vector3::back, 20, Physics::AllLayers, hit));
    // Half of height 3: the height includes both round ends. Were it the straight part alone, the
    // tip would be at 2.
    EXPECT_NEAR(hit.point.z, 1.5f, 5e-3f);
    ASSERT_TRUE(Physics::Raycast({20, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0.5f, 5e-3f);
}

TEST_F(PhysicsTest, MeshColliderRebuildsWhenTheMeshChanges) {
    auto mesh = TiltedSquare(0);
    MeshObject("Floor", mesh);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4f);
    // The test and the collider share this Mesh, so the edit reaches the collider's own data while
    // its built shape stays as it was.
    for (Vector3& v : mesh->vertices)
        v.y += 2;
    EXPECT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 0, 1e-4f) << "unchanged until the mesh says so";
    mesh->MarkChanged();
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, Vector3::down, 20, Physics::AllLayers, hit));
    EXPECT_NEAR(hit.point.y, 2, 1e-4f);
}

TEST_F(PhysicsTest, BrokenMeshesAreReportedOnceAndCollideWithNothing) {
    auto empty = std::make_shared<Mesh>();
    auto badIndices = TiltedSquare(0);
    // Four vertices exist, 0 to 3, so 7 is out of range.
    badIndices->triangles = {0, 1, 7};
    badIndices->MarkChanged();
    struct Case {
        const char* name;
        std::shared_ptr<Mesh> mesh;
        bool convex;
        const char* line;
    };
    const Case cases[] = {
        {"NoMesh", nullptr, false, "MeshCollider on 'NoMesh': no mesh; it collides with nothing"},
        {"Empty", empty, false, "MeshCollider on 'Empty': the mesh is empty; it collides with nothing"},
        {"EmptyHull", empty, true,
         "MeshCollider on 'EmptyHull': the mesh is empty; it collides with nothing"},
        {"BadIndices", badIndices, false,
         "MeshCollider on 'BadIndices': the mesh has triangle indices outside its vertices; it collides with "
         "nothing"},
    };
    Ground(-5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts its own lines, so those of the previous case must go first.
        Debug::ClearLines();
        GameObject* go = MeshObject(c.name, c.mesh, c.convex);
        // Several steps give a collider that reports on every step the chance to show itself.
        Steps(5);
        // From y 10 the ray ends at -4, a metre above the ground's top at -5, so the ground cannot
        // be what it hits.
        EXPECT_FALSE(Physics::Raycast({0, 10, 0}, Vector3::down, 14, Physics::AllLayers));
        int lines = 0;
        for (const std::string& l : Debug::Lines())
            lines += l == c.line;
        EXPECT_EQ(lines, 1);
        DestroyImmediate(go);
    }
}

TEST_F(PhysicsTest, ConvexMeshDebrisFliesAndLands) {
    // A car breaking up: its part gets a convex mesh collider, leaves the car, and becomes a
    // body of its own on the debris layer, thrown up and along the track.
    Ground();
    GameObject* car = GameObject::Create("Car");
    car->SetLayer(kCar);
    car->transform()->SetPosition({0, 1, 0});
    car->AddComponent<Rigidbody>()->isKinematic = true;
    car->AddComponent<BoxCollider>();
    GameObject* piece = GameObject::Create("Door", car->transform());
    piece->transform()->SetLocalPosition({0, 0.5f, 0});
    auto* mc = piece->AddComponent<MeshCollider>();
    mc->sharedMesh = BoxMesh({-0.4f, -0.2f, 0.3f}, {0.4f, 0.2f, 1.1f}); // off its origin, like a car part
    mc->convex = true;
    piece->transform()->SetParent(nullptr);
    auto* rb = piece->AddComponent<Rigidbody>();
    rb->mass = 30;
    rb->SetVelocity({0, 8, 4});
    piece->SetLayer(kCarBoom); // CarBoom never meets Car: it passes the car's own box
    // The collider was added while the part hung under the car's body; the body added later to its
    // own object takes it over.
    EXPECT_EQ(mc->attachedRigidbody(), rb);
    // Half a second at 8 m/s up is 4 m less 1.23 m of fall, so about 2.8 m higher, and 2 m along
    // z. The bounds leave slack.
    engine->RunSeconds(0.5);
    EXPECT_GT(piece->transform()->position().y, 3.0f);
    EXPECT_GT(piece->transform()->position().z, 1.5f);
    engine->RunSeconds(4);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(piece->transform()->position() + Vector3(0, 5, 0), Vector3::down, 20,
                                 1 << kCarBoom, hit));
    EXPECT_EQ(hit.collider.Get(), mc);
    EXPECT_EQ(hit.rigidbody.Get(), rb);
    EXPECT_GT(hit.point.y, 0.3f) << "rests on the ground, not in it";
    EXPECT_LT(hit.point.y, 1.5f);
    EXPECT_LT(rb->velocity().magnitude(), 0.1f);
}

TEST_F(PhysicsTest, ChildCollidersBelongToTheBodyAndStaticOnesStayPut) {
    Ground();
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition({0, 3, 0});
    GameObject* part = GameObject::Create("Part", body->transform());
    part->transform()->SetLocalPosition({0, -1, 0});
    auto* box = part->AddComponent<BoxCollider>();
    // No body exists yet on the object or its parent; adding one to the parent below claims a
    // collider that is already there.
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    auto* rb = body->AddComponent<Rigidbody>();
    EXPECT_EQ(box->attachedRigidbody(), rb);
    engine->RunSeconds(2);
    // The box, 1 m high by default, rests with its centre at 0.5; the parent sits 1 m above the
    // part.
    EXPECT_NEAR(part->transform()->position().y, 0.5f, 0.05f) << "the child's box lands on the ground";
    EXPECT_NEAR(body->transform()->position().y, 1.5f, 0.05f);

    // Without the body the box is static where it stands, and stays there.
    DestroyImmediate(rb);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    const Vector3 p = part->transform()->position();
    engine->RunSeconds(1);
    EXPECT_EQ(part->transform()->position(), p);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(p + Vector3(0, 5, 0), Vector3::down, 10, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider.Get(), box);
}

TEST_F(PhysicsTest, BodyNestedUnderAMovingBodyMovesOnItsOwn) {
    // Debris stays a child of the car that threw it: each body keeps its own motion, and the
    // car's shape no longer includes the piece.
    Ground();
    GameObject* car = StaticBox("Car", {0, 0.5f, 0}, {2, 1, 4}, kCar);
    auto* carBody = car->AddComponent<Rigidbody>();
    carBody->mass = 1000;
    GameObject* piece = GameObject::Create("Piece", car->transform());
    piece->transform()->SetLocalPosition({0, 1.5f, 0});
    auto* mc = piece->AddComponent<MeshCollider>();
    mc->sharedMesh = BoxMesh({-0.3f, -0.3f, -0.3f}, {0.3f, 0.3f, 0.3f});
    mc->convex = true;
    // The nearest body up the hierarchy owns the collider: the car's for now, the piece's own once
    // it has one.
    EXPECT_EQ(mc->attachedRigidbody(), carBody);
    auto* rb = piece->AddComponent<Rigidbody>();
    rb->mass = 30;
    piece->SetLayer(kCarBoom);
    EXPECT_EQ(mc->attachedRigidbody(), rb);
    carBody->SetVelocity({0, 0, 5});
    rb->SetVelocity({0, 10, 0});
    engine->RunSeconds(0.5);
    const Vector3 p = piece->transform()->position();
    EXPECT_NEAR(p.z, 0, 0.05f) << "the car's motion does not drag the piece along";
    // Starts at 0.5 + 1.5 = 2, rises 5 in half a second and loses 1.23 to gravity: about 5.77.
    EXPECT_NEAR(p.y, 2 + 10 * 0.5f - 0.5f * 9.81f * 0.25f, 0.1f);
    EXPECT_GT(car->transform()->position().z, 1.5f);
    EXPECT_NEAR(car->transform()->position().y, 0.5f, 0.05f);
}

// A collider that leaves the world takes only itself out: a box sliding on the ground keeps its
// contacts (and with them the solver's warm start), so its run is the same to the bit as one in
// which nothing left. Picking up a star must not jolt the car.
TEST_F(PhysicsTest, AColliderLeavingTheWorldLeavesTheOthersContactsAlone) {
    // The values index the leaving array in slide, so both must keep the same order.
    enum Leaves { Nothing, FarTrigger, FarSolid, TriggerOnTheBody };
    auto slide = [&](Leaves leaves) {
        // The fixture has already set up an engine, so it is torn down first; each run then starts
        // from a fresh world and differs only in what leaves.
        TearDown();
        SetUp();
        Ground();
        GameObject* box = GameObject::Create("Box");
        box->transform()->SetPosition({0, 0.5f, 0});
        box->AddComponent<BoxCollider>();
        auto* rb = box->AddComponent<Rigidbody>();
        GameObject* sensor = GameObject::Create("Sensor", box->transform());
        sensor->AddComponent<BoxCollider>()->isTrigger = true;
        GameObject* top = GameObject::Create("Top"); // resting on the box: its contact is warm
        top->transform()->SetPosition({0, 1.5f, 0.3f});
        top->AddComponent<BoxCollider>();
        top->AddComponent<Rigidbody>();
        GameObject* trigger = StaticBox("FarTrigger", {0, 1, 150}, {2, 2, 2});
        trigger->GetComponent<BoxCollider>()->isTrigger = true;
        GameObject* solid = StaticBox("FarSolid", {0, 1, -150}, {2, 2, 2});
        Steps(30); // settled, contacts warm
        rb->SetVelocity({0, 0, 6});
        // The removal comes in mid-slide, when lost contacts would change the path.
        Steps(20);
        GameObject* leaving[] = {nullptr, trigger, solid, sensor};
        if (GameObject* go = leaving[leaves])
            DestroyImmediate(go);
        Steps(40);
        const Vector3 p = box->transform()->position(), t = top->transform()->position();
        const Quaternion q = top->transform()->rotation();
        // A vector of floats compares each element with plain ==, whereas Vector3's own == would
        // hide small differences.
        return std::vector<float>{p.x, p.y, p.z, t.x, t.y, t.z, q.x, q.y, q.z, q.w}; // compared exactly
    };
    const std::vector<float> reference = slide(Nothing);
    // Index 2 is the box's z. These bounds show that it moved and that friction acted; a run
    // without contact forces would match trivially.
    EXPECT_GT(reference[2], 1.0f) << "the box slid";
    EXPECT_LT(reference[2], 6.0f) << "and friction slowed it";
    for (Leaves leaves : {FarTrigger, FarSolid, TriggerOnTheBody}) {
        SCOPED_TRACE(static_cast<int>(leaves));
        EXPECT_EQ(slide(leaves), reference);
    }
}
