#pragma once
// The Bullet side of the physics module. Everything here is internal to platform/physics:
// components hold a pointer to their state record, the world owns the records and every Bullet
// object. Structure (which collider belongs to which body) is rebuilt lazily when components
// come and go; poses and fields set from code are read at the start of each step and before
// each query.

#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

class GameObject;
class Component;
class Rigidbody;
class RaycastWheel;
class Transform;
struct BodyState;
struct ColliderState;

enum class ObjectKind : uint8_t { Static, Trigger, Body };

// The user pointer of every collision object we put in the world.
struct ObjectInfo {
    ObjectKind kind = ObjectKind::Static;
    BodyState* body = nullptr;         // the body it moves with; null when static
    ColliderState* collider = nullptr; // Static and Trigger objects: their collider
    uint32_t layerBits = 0;            // the layers of its colliders
    uint32_t collideMask = 0;          // the layers those collide with
};

struct ColliderState {
    Collider* collider = nullptr; // valid while registered: removal happens in OnDisable
    // Its object and transform, which never change for a component: read every step.
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Ref<Collider> ref;
    uint64_t order = 0;

    // What the shape was built from.
    ColliderGeometry geometry;
    Vector3 center;
    Vector3 scale = Vector3::one;
    bool isTrigger = false;
    int layer = -1;
    uint32_t collideMask = 0;
    // A broken mesh is reported once per mesh and version.
    bool reported = false;
    const Mesh* reportedMesh = nullptr;
    uint64_t reportedMeshVersion = 0;

    // Storage of triangle mesh shapes; declared before the shape so that it outlives it.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshArray;
    std::unique_ptr<btCollisionShape> shape; // null when the geometry gives no shape
    bool builtForBody = false;               // a body gets the hull of a non-convex mesh
    btVector3 offset{0, 0, 0};               // center in world units along the collider's axes

    BodyState* owner = nullptr;
    btTransform inBody = btTransform::getIdentity(); // pose in the owner's object frame
    int childIndex = -1;                             // in the owner's compound

    std::unique_ptr<btCollisionObject> object; // static colliders and triggers
    bool objectInWorld = false;
    ObjectInfo info;
};

struct BodyState {
    Rigidbody* rigidbody = nullptr;
    Ref<Rigidbody> ref;
    uint64_t order = 0;
    int depth = 0;

    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    btEmptyShape empty;
    std::vector<ColliderState*> solids;   // compound children, by child index
    std::vector<ColliderState*> triggers; // separate objects that follow the body
    ObjectInfo info;
    bool inWorld = false;
    bool shapeDirty = true;
    bool massReported = false;

    // Settings last handed to Bullet.
    float mass = -1, drag = -1, angularDrag = -1;
    bool isKinematic = false;
    int constraints = -1;
    Vector3 centerOfMass;
    btVector3 inertia{1, 1, 1};
};

struct WheelState {
    RaycastWheel* wheel = nullptr;
    Ref<RaycastWheel> ref;
    BodyState* owner = nullptr;
    btVector3 mountInBody{0, 0, 0}; // mount point in the owner's object frame

    // Scratch of the current step.
    bool hit = false;              // the ray found ground
    bool contact = false;          // ... and the tyre can push along it
    btRigidBody* ground = nullptr; // moving body under the wheel, if any
    btVector3 up{0, 1, 0}, point{0, 0, 0}, normal{0, 1, 0};
    btVector3 relContact{0, 0, 0}, groundContact{0, 0, 0};
    btScalar reach = 0;           // mount to wheel centre along the ray; below 0 when pushed past the stop
    btScalar normalImpulse = 0;   // suspension push of this step
    btVector3 relApp{0, 0, 0};    // force point relative to the car's centre of mass
    btVector3 groundRel{0, 0, 0}; // the same relative to the ground body's centre of mass
    btVector3 forward{0, 0, 1}, side{1, 0, 0};
    btScalar load = 0, invMassForward = 0, invMassSide = 0;
    btScalar tyreImpulse = 0, brakeImpulse = 0, sideImpulse = 0;
    btScalar tyreLimit = 0, brakeLimit = 0, sideLimit = 0;
};

// A wheel in contact, as the tyre solver's passes use it: what stays the same through them.
struct TyreContact {
    WheelState* w = nullptr;
    RaycastWheel* wheel = nullptr;
    btRigidBody* car = nullptr;
    btScalar r = 0, inertia = 0;
    btScalar rollMass = 0; // r² / inertia + invMassForward: how rolling shares an impulse
    // The velocity the coming step's forces add to the car and the ground body.
    btVector3 carLinear{0, 0, 0}, carAngular{0, 0, 0}, groundLinear{0, 0, 0}, groundAngular{0, 0, 0};
};

struct RayResult {
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    btScalar fraction = 1;
    const btCollisionObject* object = nullptr;
    ColliderState* collider = nullptr;
};

class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld* Current() { return s_current; }

    void AddBody(Rigidbody& rb);
    void RemoveBody(Rigidbody& rb);
    void AddCollider(Collider& c);
    void RemoveCollider(Collider& c);
    void AddWheel(RaycastWheel& w);
    void RemoveWheel(RaycastWheel& w);

    // One fixed step: sync, wheels, Bullet step, write-back, trigger callbacks.
    void FixedStep(float dt);
    // A fixed step while automatic simulation is off.
    void IdleStep();
    // Brings Bullet in line with the scene: structure, fields, poses set from code.
    void Sync();
    // Before a body's velocity or mass is used from code.
    void PrepareBody(BodyState& b);

    bool Raycast(const btVector3& from, const btVector3& to, uint32_t layerMask, bool queryTriggers,
                 const BodyState* exclude, RayResult& out);

    uint64_t stepCount() const { return m_stepCount; }
    static uint64_t allocationCount();

private:
    struct TouchPair {
        uint64_t a = 0, b = 0; // collider orders, a < b
        Ref<Collider> colliderA, colliderB;
        Ref<GameObject> bodyA, bodyB; // the bodies' objects, when the collider is on a child
        bool operator<(const TouchPair& o) const { return a != o.a ? a < o.a : b < o.b; }
        bool operator==(const TouchPair& o) const { return a == o.a && b == o.b; }
    };
    struct TriggerEvent {
        TouchPair pair;
        bool enter = false;
    };

    void RebuildStructure();
    void RebuildBodyShape(BodyState& b);
    void ApplyBodySettings(BodyState& b, bool force);
    bool BuildShape(ColliderState& s);
    void UpdateColliderObject(ColliderState& s);
    void SetStaticPose(ColliderState& s);
    void ComputeInBody(ColliderState& s, btTransform& out) const;
    void ComputeWheelMount(WheelState& w) const;
    void UpdateFollowers(BodyState& b);
    void UpdateLayers(ColliderState& s);
    void RefreshBodyLayers(BodyState& b);
    void RemoveObject(ColliderState& s);
    BodyState* FindOwner(const Transform* t) const;
    void ForgetPairs(uint64_t order);

    void UpdateWheels(float dt, bool applyForces);
    void ProbeWheel(WheelState& w, float dt, bool applyForces);
    void SetUpTyre(WheelState& w, float dt);
    void RefreshSpring(WheelState& w);
    void SolveTyres(float dt);
    void WriteBack();
    void CollectTriggers();
    void DeliverTriggers();
    void Deliver(GameObject* target, const Ref<Collider>& other, bool enter);

    static inline PhysicsWorld* s_current = nullptr;

    std::unique_ptr<btDefaultCollisionConfiguration> m_config;
    std::unique_ptr<btCollisionDispatcher> m_dispatcher;
    std::unique_ptr<btDbvtBroadphase> m_broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> m_solver;
    std::unique_ptr<btDiscreteDynamicsWorld> m_world;
    std::unique_ptr<btOverlapFilterCallback> m_filter;

    std::vector<std::unique_ptr<BodyState>> m_bodies;        // registration order
    std::vector<std::unique_ptr<ColliderState>> m_colliders; // registration order
    std::vector<std::unique_ptr<WheelState>> m_wheels;       // creation order
    std::vector<BodyState*> m_writeOrder;                    // parents before nested bodies
    bool m_structureDirty = false;
    uint64_t m_nextOrder = 1;
    uint64_t m_stepCount = 0;
    btVector3 m_gravity{0, 0, 0};

    // Shapes replaced since the structure was last rebuilt. The collision objects and compounds
    // that used them are re-pointed by the rebuild; until then the old shape must stay alive.
    struct RetiredShape {
        std::vector<btScalar> meshVertices;
        std::vector<int> meshIndices;
        std::unique_ptr<btTriangleIndexVertexArray> meshArray;
        std::unique_ptr<btCollisionShape> shape;
    };
    std::vector<RetiredShape> m_retired;

    std::vector<TyreContact> m_tyreContacts; // kept between steps, so a step allocates nothing

    std::vector<TouchPair> m_touching, m_prevTouching;
    std::vector<TriggerEvent> m_events, m_enters;
    std::vector<Ref<Component>> m_callTargets;
};
