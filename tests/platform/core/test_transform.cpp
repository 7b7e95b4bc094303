// Transform hierarchy maths, re-parenting (also across scenes) and the change flag.
#include "CoreFixture.h"

#include "platform/core/SceneManager.h"
#include "platform/core/Transform.h"

namespace {

// Compares component by component and also serves for Euler angles, where 270 and -90 are the same
// turn but not the same number. Expected angles must therefore be written the way the getter
// returns them, such as {0, 270, 0}.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

void ExpectSameRotation(const Quaternion& a, const Quaternion& b, const char* what) {
    EXPECT_NEAR(Quaternion::Angle(a, b), 0.0f, 0.05f) << what;
}

} // namespace

using Transforms = CoreTest;

TEST_F(Transforms, ChildWorldPoseFollowsTheParentChain) {
    Transform* parent = GameObject::Create("parent")->transform();
    parent->SetLocalPosition({1, 2, 3});
    parent->SetLocalEulerAngles({0, 90, 0}); // yaw: forward (+z) turns to right (+x)
    parent->SetLocalScale({2, 2, 2});
    Transform* child = GameObject::Create("child", parent)->transform();
    child->SetLocalPosition({0, 0, 1});
    child->SetLocalEulerAngles({0, 90, 0});
    child->SetLocalScale({0.5f, 1, 1});

    // Parent scale, then rotation, then position: (0,0,1) becomes (0,0,2), then (2,0,0), then
    // (3,2,3).
    ExpectNear(child->position(), {3, 2, 3}, "one unit forward, scaled 2, turned to +x");
    ExpectNear(child->eulerAngles(), {0, 180, 0}, "yaw adds up");
    ExpectNear(child->forward(), {0, 0, -1}, "turned half way round");
    ExpectNear(child->lossyScale(), {1, 2, 2}, "scale multiplies");
    // The child's world scale is (1,2,2), so the inverse has to undo offset, rotation and scale in
    // the opposite order to get back.
    ExpectNear(child->InverseTransformPoint(child->TransformPoint({1, 2, 3})), {1, 2, 3}, "round trip");
    ExpectNear(child->localToWorldMatrix().MultiplyPoint3x4({0, 0, 0}), child->position(), "matrix agrees");

    // The same steps backwards: (1,2,5) minus the parent's (1,2,3) is (0,0,2), undoing the yaw
    // gives (-2,0,0), and halving gives (-1,0,0).
    child->SetPosition({1, 2, 5});
    ExpectNear(child->localPosition(), {-1, 0, 0},
               "world (1,2,5) is 2 to the parent's left, halved by its scale");
    child->SetRotation(Quaternion::identity);
    ExpectNear(child->localEulerAngles(), {0, 270, 0}, "undoes the parent's yaw");
    ExpectSameRotation(child->rotation(), Quaternion::identity, "world rotation as set");
}

TEST_F(Transforms, SetParentKeepsTheWorldPoseOnlyWhenAsked) {
    for (const bool stays : {true, false}) {
        SCOPED_TRACE(stays ? "worldPositionStays" : "local values kept");
        Transform* parent = GameObject::Create("parent")->transform();
        parent->SetPositionAndRotation({10, 0, 0}, Quaternion::Euler(0, 0, 90));
        parent->SetLocalScale({2, 2, 2});
        Transform* t = GameObject::Create("t")->transform();
        t->SetPositionAndRotation({1, 1, 1}, Quaternion::Euler(30, 0, 0));

        t->SetParent(parent, stays);
        EXPECT_EQ(t->parent(), parent);
        if (stays) {
            ExpectNear(t->position(), {1, 1, 1}, "world position");
            ExpectSameRotation(t->rotation(), Quaternion::Euler(30, 0, 0), "world rotation");
            // The parent's scale is 2, so the local scale has to have become 0.5 for the world
            // scale to stay at 1.
            ExpectNear(t->lossyScale(), {1, 1, 1}, "world scale");
        } else {
            ExpectNear(t->localPosition(), {1, 1, 1}, "local position");
            ExpectNear(t->lossyScale(), {2, 2, 2}, "now scaled by the parent");
        }

        // And back out to the root.
        const Vector3 world = t->position();
        // world is (1,1,1) in the first pass. In the second it is (8,2,2): the local (1,1,1)
        // doubled to (2,2,2), turned by 90 degrees about z to (-2,2,2) and moved by 10 along x.
        t->SetParent(nullptr, true);
        EXPECT_EQ(t->parent(), nullptr);
        ExpectNear(t->position(), world, "unparented in place");
        DestroyImmediate(parent->gameObject());
        DestroyImmediate(t->gameObject());
    }
}

// A refused call changes nothing: a stays a root and b stays its child. Carrying it out would make
// a and b each other's ancestor, and a walk up the parent chain would not end.
TEST_F(Transforms, SetParentRefusesCycles) {
    Transform* a = GameObject::Create("a")->transform();
    Transform* b = GameObject::Create("b", a)->transform();
    a->SetParent(b);
    EXPECT_EQ(a->parent(), nullptr);
    a->SetParent(a);
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(b->parent(), a);
}

TEST_F(Transforms, ReparentingMovesTheSubtreeIntoTheParentsScene) {
    ASSERT_TRUE(engine->LoadSceneNow(0));
    GameObject* keeper = GameObject::Create("keeper");
    DontDestroyOnLoad(keeper);
    ASSERT_EQ(keeper->scene(), engine->dontDestroyScene());

    GameObject* item = GameObject::Create("item");
    GameObject* grandchild = GameObject::Create("grandchild", item->transform());
    ASSERT_EQ(item->scene(), engine->activeScene());
    item->transform()->SetParent(keeper->transform());
    EXPECT_EQ(item->scene(), engine->dontDestroyScene());
    // Only item was re-parented; the grandchild's scene follows because the whole subtree moves.
    EXPECT_EQ(grandchild->scene(), engine->dontDestroyScene());

    // Refs instead of the raw pointers, because the loads below may destroy the objects and a Ref
    // can still be tested then.
    Ref<GameObject> itemRef(item), grandRef(grandchild);
    ASSERT_TRUE(engine->LoadSceneNow(1));
    EXPECT_TRUE(itemRef) << "carried along with the object that survives loads";
    EXPECT_TRUE(grandRef);

    // Back into a scene object: it dies with that scene.
    GameObject* local = GameObject::Create("local");
    itemRef->transform()->SetParent(local->transform());
    EXPECT_EQ(itemRef->scene(), engine->activeScene());
    EXPECT_EQ(keeper->transform()->childCount(), 0);
    ASSERT_TRUE(engine->LoadSceneNow(0));
    EXPECT_FALSE(itemRef);
    EXPECT_FALSE(grandRef);
}

TEST_F(Transforms, HasChangedIsSetOnPoseChangesOfTheObjectOrAnAncestor) {
    Transform* parent = GameObject::Create("parent")->transform();
    Transform* child = GameObject::Create("child", parent)->transform();
    Transform* other = GameObject::Create("other")->transform();
    // The flags stay up until lowered by hand, so without this a row would see the change made by
    // the one before.
    const auto clear = [&] { parent->hasChanged = child->hasChanged = other->hasChanged = false; };

    struct Row {
        const char* name;
        std::function<void()> change;
        bool parentChanged, childChanged;
    };
    // The rows share one hierarchy and run in order. The re-parenting row moves child under other
    // for good, so a row that changes parent and expects child to follow has to come before it.
    const Row rows[] = {
        {"parent moved",
         [&] {
             parent->SetPosition({1, 0, 0});
         },
         true, true},
        {"parent rotated",
         [&] {
             parent->Rotate({0, 10, 0});
         },
         true, true},
        {"parent scaled",
         [&] {
             parent->SetLocalScale({2, 1, 1});
         },
         true, true},
        {"child moved",
         [&] {
             child->Translate({0, 1, 0});
         },
         false, true},
        {"child re-parented", [&] { child->SetParent(other); }, false, true},
        {"nothing", [] {}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        clear();
        row.change();
        EXPECT_EQ(parent->hasChanged, row.parentChanged);
        EXPECT_EQ(child->hasChanged, row.childChanged);
        // Stays down even in the row where other gains a child: taking on a child does not alter
        // its own pose.
        EXPECT_FALSE(other->hasChanged);
    }
}

TEST_F(Transforms, FindWalksChildNamesAndSiblingOrderIsKept) {
    Transform* root = GameObject::Create("root")->transform();
    Transform* a = GameObject::Create("A", root)->transform();
    Transform* b = GameObject::Create("B", a)->transform();
    Transform* c = GameObject::Create("C", root)->transform();
    EXPECT_EQ(root->Find("A/B"), b);
    EXPECT_EQ(root->Find("A/Nope"), nullptr);
    EXPECT_EQ(root->Find("."), root);
    // The order was A, C as created; moving C to the front pushes A to index 1.
    c->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), c);
    EXPECT_EQ(a->GetSiblingIndex(), 1);
    EXPECT_TRUE(b->IsChildOf(root));
    EXPECT_EQ(b->root(), root);
}
