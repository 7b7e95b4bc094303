// The physics world: one fixed step, and writing the poses back.
#include "platform/physics/bullet/PhysicsWorld.h"

#include "platform/core/Debug.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Mesh.h"
#include "platform/core/ProjectSettings.h"
#include "platform/core/Transform.h"
#include "platform/math/Mathf.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RaycastWheel.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/bullet/PhysicsWorldDetail.h"

using namespace physics_detail;

namespace {

void ClearChangedFlags(Transform* t) {
    t->hasChanged = false;
    for (Transform* c : t->children())
        ClearChangedFlags(c);
}

} // namespace

// ------------------------------------------------------------------------- stepping

void PhysicsWorld::IdleStep() {
    Sync();
    UpdateWheels(0, false);
    m_world->clearForces();
}

void PhysicsWorld::FixedStep(float dt) {
    Sync();
    UpdateWheels(dt, true);
    m_world->stepSimulation(dt, 0);
    ++m_stepCount;
    WriteBack();
    CollectTriggers();
    DeliverTriggers();
}

void PhysicsWorld::WriteBack() {
    for (BodyState* b : m_writeOrder) {
        if (!b->inWorld || b->isKinematic)
            continue;
        btRigidBody& body = *b->body;
        if (b->constraints != 0) {
            // Keep frozen axes exactly still, whatever the solver made of them.
            body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
            body.setAngularVelocity(body.getAngularVelocity() * body.getAngularFactor());
        }
        const btTransform pose = ObjectPose(*b);
        b->rigidbody->transform()->SetPositionAndRotation(FromBt(pose.getOrigin()),
                                                          FromBt(pose.getRotation()));
    }
    // Springs as they stand after the step, against the plane of the ground found before it.
    for (auto& w : m_wheels)
        RefreshSpring(*w);
    // Our own writes are not moves from code.
    for (BodyState* b : m_writeOrder) {
        if (!b->inWorld || b->isKinematic)
            continue;
        ClearChangedFlags(b->rigidbody->transform());
        m_world->updateSingleAabb(b->body.get());
        UpdateFollowers(*b);
    }
}
